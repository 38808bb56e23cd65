// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class Category;
class RunItem;
class RunItemListModel;

// The category tree's model: one top-level row per category and under each exactly one child row, the
// place of the category's icon grid. For every category it keeps the run-item model that the grid
// shows and the filter pattern the row was given; it is the hub through which filters, moves between
// categories, removals and position changes travel. The views make the grids; this model sees none.
//
// A row knows how many of its items the pattern lets through (visibleItemCount) whether or not a grid
// shows it, which is all the tree needs for the height of a row that has no grid.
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

    // The run items of the category at `row`, which its grid shows through a filter proxy; null for a
    // row out of range. The model lives as long as the row.
    RunItemListModel *runItemModelAt(int row) const;
    // The row whose run items these are, or -1.
    int rowOfRunItemModel(const RunItemListModel *model) const;
    // The pattern the category at `row` was last given (empty: everything shows).
    QString filterPattern(int row) const;
    // How many of the items of the category at `row` match the pattern the row was given; -1 for a row
    // out of range.
    int visibleItemCount(int row) const;

    // Who takes over a category that deleteCategoryByIndex took out of the tree, with its items. It is
    // called while the row is being removed; without one the category is deleted.
    using CategoryRemovalHandler = std::function<void(std::unique_ptr<Category>)>;
    void setCategoryRemovalHandler(CategoryRemovalHandler handler);
    // Who takes over a run item that a view took out of its category (RunItemListModel::removeRunItem,
    // the Delete key), after runItemRemoved; without one the item is deleted.
    using RunItemRemovalHandler = std::function<void(std::unique_ptr<RunItem>)>;
    void setRunItemRemovalHandler(RunItemRemovalHandler handler);

    // Moves that drops ask for. By default the model carries them out at once; with requests on, it
    // announces them with runItemMoveRequested instead, and whoever answers carries them out with
    // relocateRunItem (as an undoable change).
    void setMovesRequested(bool requested);
    // Moves the item to `index` of `target` (clamped), within its category or from another one, with
    // the signals that a drop gives; false when the item or the target is not in this model.
    bool relocateRunItem(RunItem *runItem, Category *target, int index);
    // The category whose list holds the item, or null.
    Category *categoryOfRunItem(const RunItem *runItem) const;
    // Repaints an item whose name or icon changed (`roles`: what changed; empty: anything).
    void refreshRunItem(RunItem *runItem, const QList<int> &roles = {});
    // Puts an item into a category's list at `index` (clamped), or takes it out, without the signals of
    // an add or a delete (an insert still renumbers the category and announces its positions).
    void insertRunItem(RunItem *runItem, Category *category, int index);
    bool takeRunItem(RunItem *runItem);

    // The order of the categories. Every change of it numbers the categories' positions 0..n-1 in
    // row order; writing them is the caller's.
    void moveCategory(Category *category, int row);
    void insertCategory(Category *category, int row);
    // Takes the category's row out like deleteCategoryByIndex, but without the removal handler: the
    // caller owns the category from then on. False when it is not in the model.
    bool takeCategory(Category *category);

public slots:
    void deleteCategoryByIndex(const QModelIndex &index);
    void renameCategoryByIndex(const QModelIndex &index);
    void moveRunItemToCategory(int sourceCategoryId, int runItemId, int targetCategoryId, int targetPosition);
    void updateCategory(Category *category);

signals:
    // Sets the pattern of every row.
    void filterChanged(const QString &pattern);
    // Every row has the pattern of the last filterChanged now; its new counts follow.
    void filterPatternsChanged();
    // A view asked for an item to be started (RunItemListModel::activateItem); not owned.
    void runItemActivated(RunItem *runItem);
    void renameCategoryRequested(Category *category);
    void runItemMoved(RunItem *runItem);
    void runItemPositionChanged(Category *category);
    // Not owned: the run-item removal handler takes the item over once this is heard.
    void runItemRemoved(RunItem *runItem);
    void runItemMoveRequested(RunItem *runItem, Category *target, int index);
    // After a new pattern, the number of matching items changed in some rows: the rows from
    // `firstGridRow` on may need another height.
    void visibleItemCountsChanged(const QModelIndex &firstGridRow);
    // Items were added to or taken out of one row, and its number of matching items changed.
    void visibleItemCountChanged(const QModelIndex &gridRow);

private slots:
    void applyFilter(const QString &pattern);
    void recountRunItemModel();

private:
    void attachCategory(Category *category);
    // Cuts every tie between a removed category's row objects and the category, so that nothing of the
    // row reads the category once its new owner has deleted it.
    void detachRow(Category *category, RunItemListModel *model);
    void followGridRowsUp(int removedRow);
    void removeCategoryRow(int row, bool announce);
    void moveBetweenCategories(RunItem *runItem, Category *source, RunItemListModel *sourceModel,
                               RunItemListModel *targetModel, int position);
    void connectMoveRequests(Category *category, RunItemListModel *model);
    void renumberCategories();
    Category *topLevelCategory(const QModelIndex &index) const;
    void recount(int row);

    // The pattern each category was last given and how many of its items match it; kept by category
    // rather than by row, so that it needs no care when rows come and go.
    struct RowFilter
    {
        QString pattern;
        int matches = 0;
    };
    QHash<const Category *, RowFilter> m_filters;

    // Index-aligned: element i of each belongs to the category at row i. The run-item models are
    // children of this model.
    QList<Category *> m_categories;
    QList<QPointer<RunItemListModel>> m_models;
    CategoryRemovalHandler m_removalHandler;
    RunItemRemovalHandler m_runItemRemovalHandler;
    bool m_movesRequested = false;
};
