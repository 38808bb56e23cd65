// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

class Category;
class RunItem;
class RunItemListModel;
class RunItemListWidget;

// The category tree's model: one top-level row per category and under each exactly one child row, the
// place of the category's icon grid. For every category it creates the run-item model, and the grid with
// the filter proxy between the two when the grid is first needed (see gridAt); it is the hub through
// which filters, moves between categories, removals and position changes travel.
//
// Grids are made on demand because a catalogue of thousands of items shows only a few categories at a
// time: the tree asks for the grids of the rows it shows and gives back those far out of sight
// (disposeGrid). A row without a grid still knows how many of its items the filter lets through
// (visibleItemCount), which is all the tree needs for the row's height.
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
    // The same as gridAt.
    QWidget *widgetAt(int row);

    // The icon grid of the category at `row`, created if it does not exist yet (null for a row out of
    // range). A new grid gets its filter proxy with the row's pattern and its wiring, and categoryAdded
    // announces it, so that the tree opens it as the editor of the row's grid row. The tree disposes of
    // grids that are far out of sight (never the one with the focus): hold a grid only for the moment,
    // or through a QPointer, and ask again. To show and focus the grid of a row, expand the row and
    // scroll to its grid row first (QTreeView::scrollTo), then take the grid from here.
    RunItemListWidget *gridAt(int row);
    // The grid of the category at `row` if it exists now; never creates one.
    RunItemListWidget *existingGridAt(int row) const;
    // Lets go of a grid: its run-item model returns to this model, and the grid is deleted later. The row
    // keeps its items and its pattern; gridAt makes a new grid when one is needed again.
    void disposeGrid(RunItemListWidget *grid);
    // How many items the grid of the category at `row` shows (or would show) under the pattern that
    // the row was given; -1 for a row out of range.
    int visibleItemCount(int row) const;
    // Whether every grid, present or future, shows the items' names under their icons (larger cells).
    bool namesShown() const { return m_namesShown; }
    void setNamesShown(bool shown);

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
    // The number of items that a row without a grid would show changed (after a new pattern, or items
    // added to or taken out of such a row): the rows from `firstGridRow` on may need another height.
    void visibleItemCountsChanged(const QModelIndex &firstGridRow);

private slots:
    void applyFilter(const QString &pattern);
    void recountRunItemModel();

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
    RunItemListWidget *createGrid(int row);
    void recount(int row);

    // The pattern each category was last given and how many of its items match it; kept by category
    // rather than by row, so that it needs no care when rows come and go.
    struct RowFilter
    {
        QString pattern;
        int matches = 0;
    };
    QHash<const Category *, RowFilter> m_filters;

    // Index-aligned: element i of each belongs to the category at row i. Grids belong to the tree that
    // shows them (their models are their children, and children of this model while there is no grid),
    // so they are only watched here; a row without a grid holds null.
    QList<Category *> m_categories;
    QList<QPointer<RunItemListWidget>> m_widgets;
    QList<QPointer<RunItemListModel>> m_models;
    bool m_namesShown = false;
    bool m_movesRequested = false;
};
