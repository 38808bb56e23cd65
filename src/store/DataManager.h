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

public slots:
    // Reached from the category model's signals only; public so that the typed connection compiles.
    void updateRunItemCateogry(RunItem *runItem);
    void updateItemPositions(Category *category);

private:
    void openDatabase();
    bool isOpen() const;
    bool beginTransaction();
    bool commitTransaction();
    void rollbackTransaction();
    bool insertRunItemRow(RunItem *item);
    bool logError(const QSqlQuery &query);

    QSqlDatabase m_database;
};
