#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QPointer>

class Category;
class RunItem;
class RunItemListModel;
class RunItemListWidget;

// The category tree's model: one top-level row per category and under each exactly one child row, the
// place of the category's icon grid. For every category it creates the grid, the run-item model and the
// filter proxy between them, and it is the hub through which filters, moves between categories,
// removals and position changes travel.
class CategoryItemModel : public QAbstractItemModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryItemModel)

public:
    explicit CategoryItemModel(QObject *parent = nullptr);
    ~CategoryItemModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Takes the categories over (the model owns them from now on). Meant for the empty model at start-up.
    void setCategories(const QList<Category *> &categories);
    void appendCategory(Category *category);
    void addRunItemToCategory(RunItem *runItem, Category *category);

    const QList<Category *> &categories() const { return m_categories; }
    Category *categoryById(int id) const;
    QModelIndex indexOfCategory(int categoryId) const;
    QModelIndex indexOfWidget(RunItemListWidget *widget) const;
    QWidget *widgetAt(int row) const;

    // Moves that drops ask for. By default the model carries them out at once; with requests on, it
    // announces them with runItemMoveRequested instead, and whoever answers carries them out with
    // relocateRunItem (as an undoable change).
    void setMovesRequested(bool requested);
    // Moves the item to `index` of `target` (clamped), within its category or from another one, with
    // the signals that a drop gives; false when the item or the target is not in this model.
    bool relocateRunItem(RunItem *runItem, Category *target, int index);
    // The category whose list holds the item, or null.
    Category *categoryOfRunItem(const RunItem *runItem) const;
    // Repaints an item whose name or icon changed.
    void refreshRunItem(RunItem *runItem);
    // Puts an item into a category's list at `index` (clamped), or takes it out, without the signals of
    // an add or a delete (an insert still renumbers the category and announces its positions).
    void insertRunItem(RunItem *runItem, Category *category, int index);
    bool takeRunItem(RunItem *runItem);

    // The order of the categories. Every change of it numbers the categories' positions 0..n-1 in
    // row order; writing them is the caller's.
    void moveCategory(Category *category, int row);
    void insertCategory(Category *category, int row);
    // Takes the category's row out like deleteCategoryByIndex, but without categoryRemoved: the
    // caller owns the category from then on. False when it is not in the model.
    bool takeCategory(Category *category);

public slots:
    void deleteCategoryByIndex(const QModelIndex &index);
    void renameCategoryByIndex(const QModelIndex &index);
    void moveRunItemToCategory(int sourceCategoryId, int runItemId, int targetCategoryId, int targetPosition);
    void updateCategory(Category *category);

signals:
    void categoryAdded(RunItemListWidget *widget, const QModelIndex &index);
    void categoryRemoved(Category *category);
    void filterChanged(const QString &pattern);
    void renameCategoryRequested(Category *category);
    void runItemMoved(RunItem *runItem);
    void runItemPositionChanged(Category *category);
    void runItemRemoved(RunItem *runItem);
    void runItemMoveRequested(RunItem *runItem, Category *target, int index);

private:
    void attachCategory(Category *category);
    // Cuts every tie between a removed category's row objects and the category, so that nothing of the
    // row reads the category once its new owner has deleted it.
    void detachRow(Category *category, RunItemListWidget *widget, RunItemListModel *model);
    void followGridRowsUp(int removedRow);
    void removeCategoryRow(int row, bool announce);
    void moveBetweenCategories(RunItem *runItem, Category *source, RunItemListModel *sourceModel,
                               RunItemListModel *targetModel, int position);
    void connectMoveRequests(Category *category, RunItemListModel *model);
    void renumberCategories();
    Category *topLevelCategory(const QModelIndex &index) const;

    // Index-aligned: element i of each belongs to the category at row i. Grids belong to the tree that
    // shows them (their models are their children), so they are only watched here.
    QList<Category *> m_categories;
    QList<QPointer<RunItemListWidget>> m_widgets;
    QList<QPointer<RunItemListModel>> m_models;
    bool m_movesRequested = false;
};
