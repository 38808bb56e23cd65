#pragma once

#include <QList>
#include <QObject>
#include <QSqlDatabase>

class Category;
class QSqlQuery;
class RunItem;

// The only class that touches the catalogue database "Pexo.sqlite" in the current working directory.
class DataManager : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataManager)

public:
    explicit DataManager(QObject *parent = nullptr);
    ~DataManager() override;

    QList<Category *> loadCategories();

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

public slots:
    // Reached from the category model's signals only; public so that the typed connection compiles.
    void updateRunItemCateogry(RunItem *runItem);
    void updateItemPositions(Category *category);

private:
    void openDatabase();
    bool isOpen() const;
    bool canWrite() const;
    void repairPositions(const QList<Category *> &categories);
    bool beginTransaction();
    bool commitTransaction();
    void rollbackTransaction();
    bool insertRunItemRow(RunItem *item);
    bool logError(const QSqlQuery &query);

    QSqlDatabase m_database;
    bool m_inChange = false;
    bool m_changeOpen = false; // its transaction has begun and is not committed or rolled back yet
    bool m_changeFailed = false;
    QString m_lastWriteError;
};
