// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/BackupSchedule.h"
#include "store/CatalogueConnection.h"
#include "store/CatalogueLoader.h"
#include "store/CatalogueRecordStore.h"
#include "store/CatalogueRecords.h"
#include "store/CatalogueWriter.h"
#include "store/ChangeScope.h"

#include <QList>
#include <QObject>

class Category;
class RunItem;

// The catalogue "Pexo.sqlite" in the current working directory as the rest of the program sees it: one
// object that opens it and hands each request to the part that does that job (CatalogueConnection,
// BackupSchedule, CatalogueLoader, CatalogueWriter, CatalogueRecordStore), so that callers hold one
// store and never a connection of their own.
class DataManager : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataManager)

public:
    using Access = CatalogueConnection::Access;

    explicit DataManager(QObject *parent = nullptr);
    ~DataManager() override;

    Access access() const { return m_connection.access(); }
    bool isWritable() const { return m_connection.isWritable(); }
    // Why the catalogue is read-only or unavailable, in words for the user; empty when it is writable.
    QString accessProblem() const { return m_connection.accessProblem(); }

    // The catalogue file, as the program opened it.
    static QString fileName() { return CatalogueConnection::fileName(); }

    // Goes on with the day's backup due from this start by up to `pages` pages (all that are left when
    // negative), so that it can be taken in slices between events; true while there is more to copy.
    // Every write completes it first, so it always holds the catalogue as this start found it.
    bool continuePendingBackup(int pages) { return m_backups.continueBy(pages); }

    QList<Category *> loadCategories() { return m_loader.loadCategories(); }

    bool readRecords(QList<CategoryRecord> *records, QString *error)
    {
        return m_records.readRecords(records, error);
    }
    bool addRecords(const QList<CategoryRecord> &records, QList<Category *> *added, QString *error)
    {
        return m_records.addRecords(records, added, error);
    }

    bool vacuum() { return m_writer.vacuum(); }
    Category *addCategory(int position, const QString &name) { return m_writer.addCategory(position, name); }
    RunItem *addRunItem(RunItem *item) { return m_writer.addRunItem(item); }
    bool deleteCategory(Category *category) { return m_writer.deleteCategory(category); }
    bool deleteRunItem(RunItem *item) { return m_writer.deleteRunItem(item); }
    void updateCategory(Category *category) { m_writer.updateCategory(category); }
    void updateRunItem(RunItem *item) { m_writer.updateRunItem(item); }
    bool restoreCategory(Category *category) { return m_writer.restoreCategory(category); }
    bool updateCategoryPositions(const QList<Category *> &categories)
    {
        return m_writer.updateCategoryPositions(categories);
    }

    // One change of the user's, made of several writes, as one transaction: every write made while the
    // scope lives joins it. Once a statement of the change has failed, later writes of it are skipped,
    // and the change's commit rolls it all back and returns false; a scope left without commit rolls
    // back too.
    ChangeScope openChange() { return ChangeScope(m_writer); }
    // Why the last write failed, in SQLite's words (for example "database or disk is full").
    QString lastWriteError() const { return m_writer.lastWriteError(); }

signals:
    // A change was not written because the catalogue is read-only or unavailable.
    void writeRefused(const QString &problem);

public slots:
    // Reached from the category model's signals only; public so that the typed connection compiles.
    void updateRunItemCategory(RunItem *runItem) { m_writer.updateRunItemCategory(runItem); }
    void updateItemPositions(Category *category) { m_writer.updateItemPositions(category); }

private:
    // In the order they are made; an unfinished backup reads from the connection, so the schedule goes
    // before the connection closes.
    CatalogueConnection m_connection;
    BackupSchedule m_backups;
    CatalogueWriter m_writer;
    CatalogueLoader m_loader;
    CatalogueRecordStore m_records;
};
