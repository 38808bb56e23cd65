// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

class BackupSchedule;
class CatalogueConnection;
class Category;
class ChangeScope;
class QSqlDatabase;
class QSqlQuery;
class RunItem;

// Every write to the catalogue: adding, changing and deleting categories and run items, each in a
// transaction (ChangeScope) that joins the user's change when one is open. Writes go only to a
// catalogue that takes changes; any other is refused with its reason (writeRefused), and the reason
// of the last failed write is kept for the user (lastWriteError).
class CatalogueWriter : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogueWriter)

public:
    CatalogueWriter(const CatalogueConnection &catalogue, BackupSchedule &backups);

    bool vacuum();
    Category *addCategory(int position, const QString &name);
    RunItem *addRunItem(RunItem *item);
    bool deleteCategory(Category *category);
    bool deleteRunItem(RunItem *item);
    void updateCategory(Category *category);
    void updateRunItem(RunItem *item);
    void updateRunItemCategory(RunItem *item);
    // Writes each item's position by key; an item never stored gets its row, and its key, with them.
    void updateItemPositions(Category *category);
    // Stores a category that is not in the file (one brought back after a delete) with its run items:
    // new keys for all of them, the category's position and name, the items' fields and icon bytes.
    bool restoreCategory(Category *category);
    // Writes each category's position by key.
    bool updateCategoryPositions(const QList<Category *> &categories);

    // Why the last write failed, in SQLite's words (for example "database or disk is full"). Within a
    // change of the user's, the first failure says why; what fails after it follows from it.
    QString lastWriteError() const { return m_lastWriteError; }

    // Logs a failed statement, with the statement, and keeps its reason; inside a change of the user's
    // it fails the change. False when the query has not failed.
    bool logFailure(const QSqlQuery &query);

    const QSqlDatabase &database() const;
    // The statement that inserts a RunItem row, every column bound by name.
    static const QString &runItemInsertStatement();

signals:
    // A change was not written because the catalogue is read-only or unavailable.
    void writeRefused(const QString &problem);

private:
    // Runs one statement with its values bound by name; a failure is logged (logFailure).
    bool execute(const QString &statement, std::initializer_list<std::pair<QString, QVariant>> values);

    friend class ChangeScope;

    // True when the catalogue takes changes; otherwise says so through writeRefused.
    bool checkWritable();
    QString refusalReason() const;
    // Takes the day's pending backup, then opens an exclusive transaction; the reason of a failure goes
    // to `error`.
    bool beginExclusiveTransaction(QString *error);
    bool insertRunItemRow(RunItem *item);

    const CatalogueConnection &m_catalogue;
    BackupSchedule &m_backups;
    ChangeScope *m_change = nullptr; // the scope that holds the open transaction, if any
    QString m_lastWriteError;
};
