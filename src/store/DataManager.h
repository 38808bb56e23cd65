// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/CatalogueRecords.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <memory>

class Category;
class OnlineCopy;
class QSqlError;
class QSqlQuery;
class RunItem;
struct sqlite3;

// The only class that touches the catalogue database "Pexo.sqlite" in the current working directory.
class DataManager : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataManager)

public:
    // What the program may do with the catalogue it was given.
    enum class Access
    {
        Writable,
        ReadOnly,    // its items can be read and shown, every change is refused
        Unavailable, // nothing can be read or written
    };

    explicit DataManager(QObject *parent = nullptr);
    ~DataManager() override;

    Access access() const { return m_access; }
    bool isWritable() const { return m_access == Access::Writable; }
    // Why the catalogue is read-only or unavailable, in words for the user; empty when it is writable.
    QString accessProblem() const { return m_accessProblem; }

    // The catalogue file, as the program opened it.
    static QString fileName();

    // Takes the day's backup of the catalogue (CatalogueBackup) if one is still due from this start,
    // or completes it if it is under way; every write takes it first, so it always holds the catalogue
    // as this start found it. False when the backup was due and failed.
    bool takePendingBackup();
    // Goes on with the backup due from this start by up to `pages` pages, so that it can be taken in
    // slices between events; true while there is more to copy.
    bool continuePendingBackup(int pages);
    bool isBackupPending() const { return m_backupPending; }

    QList<Category *> loadCategories();

    // The whole catalogue as plain records, in the order loadCategories gives. False when it cannot be read.
    bool readRecords(QList<CategoryRecord> *records, QString *error);
    // Stores the records as new categories after the existing ones, each with new keys, the items
    // numbered 0..n-1 in the order given, in one transaction: all of them or none. Returns the new categories
    // (owned by the caller) holding their items; false with a reason when nothing was stored.
    bool addRecords(const QList<CategoryRecord> &records, QList<Category *> *added, QString *error);

    bool vacuum();
    Category *addCategory(int position, const QString &name);
    RunItem *addRunItem(RunItem *item);
    bool deleteCategory(Category *category);
    bool deleteRunItem(RunItem *item);
    void updateCategory(Category *category);
    void updateRunItem(RunItem *item);

    // Stores a category that is not in the file (one brought back after a delete) with its run items:
    // new keys for all of them, the category's position and name, the items' fields and icon bytes.
    bool restoreCategory(Category *category);
    // Writes each category's position by key.
    bool updateCategoryPositions(const QList<Category *> &categories);

    // One change of the user's, made of several writes, as one transaction: every write operation
    // called between beginChange and commitChange joins it instead of committing on its own. Once a
    // statement of the change has failed, later writes of it are skipped, and commitChange rolls
    // the whole change back and returns false; so does a commit that fails. endChange closes it.
    bool beginChange();
    bool commitChange();
    void endChange();
    // Why the last write failed, in SQLite's words (for example "database or disk is full").
    QString lastWriteError() const { return m_lastWriteError; }

signals:
    // A change was not written because the catalogue is read-only or unavailable.
    void writeRefused(const QString &problem);

public slots:
    // Reached from the category model's signals only; public so that the typed connection compiles.
    void updateRunItemCateogry(RunItem *runItem);
    void updateItemPositions(Category *category);

private:
    enum class Prepared
    {
        Ready,
        Busy,
        Failed
    };

    void openDatabase();
    Prepared prepareConnection(QSqlError *failure);
    bool openReadOnly(QSqlError *failure);
    void createTables();
    void setUnavailable(const QString &problem, const QString &detail);
    sqlite3 *handle() const;
    bool isOpen() const;
    // Inside a change: whether it has not failed yet. Outside one: whether the catalogue takes changes,
    // saying so through writeRefused when it does not.
    bool mayWrite();
    bool canWrite() const;
    void repairPositions(const QList<Category *> &categories);
    // True when the catalogue takes changes; otherwise says so through writeRefused.
    bool checkWritable();
    bool beginTransaction();
    // Takes the day's pending backup, then opens an exclusive transaction; the reason of a failure
    // goes to `error` when given.
    bool beginExclusiveTransaction(QString *error = nullptr);
    bool commitTransaction();
    void rollbackTransaction();
    bool insertRunItemRow(RunItem *item);
    bool logError(const QSqlQuery &query);

    QSqlDatabase m_database;
    Access m_access = Access::Unavailable;
    QString m_accessProblem;
    bool m_backupPending = false;
    std::unique_ptr<OnlineCopy> m_backup; // the backup under way, if it is taken in slices
    QString m_backupError;
    bool m_inChange = false;
    bool m_changeOpen = false; // its transaction has begun and is not committed or rolled back yet
    bool m_changeFailed = false;
    QString m_lastWriteError;
};
