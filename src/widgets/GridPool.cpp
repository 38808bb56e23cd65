// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/GridPool.h"

#include "models/CategoryItemModel.h"
#include "models/RunItemListModel.h"
#include "models/WildcardFilterProxyModel.h"
#include "store/Category.h"
#include "store/RunItem.h"
#include "widgets/RunItemListWidget.h"

#include <QAbstractItemView>

// The view is where gridAt opens the persistent editor that shows a grid in its category.
GridPool::GridPool(QAbstractItemView *view, QObject *parent) : QObject(parent), m_view(view) {}

GridPool::~GridPool()
{
    // A grid that no view took in has no other owner.
    for (const QPointer<RunItemListWidget> &grid : std::as_const(m_grids)) {
        // The QPointer reads null for a grid already deleted, which is then not deleted again.
        if (grid && !grid->parent())
            delete grid;
    }
}

void GridPool::setModel(CategoryItemModel *model)
{
    // Setting the same model keeps the existing grids.
    if (model == m_model)
        return;
    // The old model's signals are cut before its grids are released, so neither slot runs on the
    // old model again.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    // Every grid belongs to one of the old model's run-item models, so all are released for
    // deferred deletion.
    for (auto it = m_grids.cbegin(); it != m_grids.cend(); ++it)
        release(it.key(), it.value());
    m_grids.clear();
    m_model = model;
    if (!model)
        return;
    connect(model, &CategoryItemModel::filterPatternsChanged, this, &GridPool::applyFilterPatterns);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &GridPool::releaseRows);
}

CategoryItemModel *GridPool::model() const
{
    return m_model;
}

RunItemListWidget *GridPool::existingGridAt(int row) const
{
    if (!m_model)
        return nullptr;
    // Grids are keyed by their run-item model, not by row, so the lookup goes from the row to its
    // model and from there to the grid.
    const RunItemListModel *runItems = m_model->runItemModelAt(row);
    return runItems ? m_grids.value(runItems).data() : nullptr;
}

// Unlike gridAt, this opens no persistent editor; it only finds or makes the grid.
RunItemListWidget *GridPool::gridForEditor(int row)
{
    if (RunItemListWidget *grid = existingGridAt(row))
        return grid;
    return makeGrid(row);
}

RunItemListWidget *GridPool::gridAt(int row)
{
    if (RunItemListWidget *grid = existingGridAt(row))
        return grid;
    RunItemListWidget *grid = makeGrid(row);
    if (!grid || !m_view)
        return grid;
    // The view asks its delegate for the editor, which hands out this grid.
    const QModelIndex gridRow = m_model->index(0, 0, m_model->index(row, 0));
    // A row that already has an index widget gets no second editor.
    if (!m_view->indexWidget(gridRow))
        m_view->openPersistentEditor(gridRow);
    return grid;
}

RunItemListWidget *GridPool::makeGrid(int row)
{
    RunItemListModel *runItems = m_model ? m_model->runItemModelAt(row) : nullptr;
    if (!runItems)
        return nullptr;
    // Parentless until a view takes it in; the destructor deletes it otherwise. The proxy is its
    // child and goes with it.
    auto *grid = new RunItemListWidget(nullptr);
    auto *proxy = new WildcardFilterProxyModel(grid);
    // With dynamic filtering off, rows are filtered again when a pattern is set rather than on
    // every change of the source.
    proxy->setDynamicSortFilter(false);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // The pattern the row was given: a grid made late shows what the row would have shown all along.
    const QString pattern = m_model->filterPattern(row);
    // An empty pattern is not set, so the proxy lets every item through.
    if (!pattern.isEmpty())
        proxy->setFilterWildcard(pattern);
    proxy->setSourceModel(runItems);
    grid->setModel(proxy);
    const Category *category = m_model->categories().value(row);
    // A row without a category gives the grid the id 0.
    grid->setProperty("categoryId", category ? category->id() : 0);
    grid->setNamesShown(m_namesShown);
    m_grids.insert(runItems, grid);

    connect(grid, &RunItemListWidget::activated, runItems, &RunItemListModel::activateItem);
    connect(grid, &RunItemListWidget::requestingDeleteRunItem, runItems, &RunItemListModel::removeRunItem);
    // The grid's size follows the number of items in its model.
    connect(runItems, &RunItemListModel::runItemAdded, grid, &RunItemListWidget::updateSize);
    connect(runItems, &RunItemListModel::runItemRemoved, grid, &RunItemListWidget::updateSize);
    // Right clicks leave through the pool's own signal; release cuts this connection again.
    connect(grid, &RunItemListWidget::rightClicked, this, &GridPool::rightClicked);
    return grid;
}

QModelIndex GridPool::gridRowOf(const RunItemListWidget *grid) const
{
    if (!grid || !m_model)
        return QModelIndex();
    // A linear search by value. The grid's index is the first child of its category row, and
    // invalid once the model no longer holds the grid's run-item model.
    for (auto it = m_grids.cbegin(); it != m_grids.cend(); ++it) {
        if (it.value() != grid)
            continue;
        const int row = m_model->rowOfRunItemModel(it.key());
        return row < 0 ? QModelIndex() : m_model->index(0, 0, m_model->index(row, 0));
    }
    return QModelIndex();
}

bool GridPool::dispose(RunItemListWidget *grid)
{
    if (!grid)
        return false;
    for (auto it = m_grids.begin(); it != m_grids.end(); ++it) {
        if (it.value() != grid)
            continue;
        const RunItemListModel *runItems = it.key();
        // Taken out of the map before release, so the map never holds a grid that is being
        // deleted.
        m_grids.erase(it);
        release(runItems, grid);
        return true;
    }
    return false;
}

void GridPool::release(const RunItemListModel *runItems, RunItemListWidget *grid)
{
    if (!grid)
        return;
    // The run-item models go with the category model.
    if (m_model) {
        disconnect(runItems, nullptr, grid, nullptr);
        disconnect(grid, nullptr, runItems, nullptr);
    }
    // Once released, the grid emits nothing through the pool during its deferred deletion.
    disconnect(grid, nullptr, this, nullptr);
    grid->deleteLater();
}

void GridPool::releaseRows(const QModelIndex &parent, int first, int last)
{
    // Only top-level rows, the categories, have grids.
    if (parent.isValid() || !m_model)
        return;
    for (int row = first; row <= last; ++row) {
        // Connected to rowsAboutToBeRemoved, so the run-item models of these rows can still be
        // looked up here.
        const RunItemListModel *runItems = m_model->runItemModelAt(row);
        const QPointer<RunItemListWidget> grid = m_grids.take(runItems);
        if (!grid)
            continue;
        // Until its deferred deletion (the view may release it as well; a second deleteLater is
        // harmless) the grid shows nothing, so that nothing it does reads the removed category.
        grid->setModel(nullptr);
        release(runItems, grid);
    }
}

void GridPool::applyFilterPatterns()
{
    for (auto it = m_grids.cbegin(); it != m_grids.cend(); ++it) {
        RunItemListWidget *grid = it.value();
        auto *proxy = grid ? qobject_cast<WildcardFilterProxyModel *>(grid->model()) : nullptr;
        // The row is looked up from the run-item model, since the grid's category may have moved;
        // a grid whose model has no row keeps its pattern.
        const int row = m_model->rowOfRunItemModel(it.key());
        if (proxy && row >= 0)
            proxy->setFilterWildcard(m_model->filterPattern(row));
    }
}

int GridPool::visibleItemCount(int row) const
{
    // A grid that exists counts the items its filter lets through; otherwise the model counts
    // them, and -1 stands for no model.
    if (const RunItemListWidget *grid = existingGridAt(row); grid && grid->model())
        return grid->model()->rowCount();
    return m_model ? m_model->visibleItemCount(row) : -1;
}

void GridPool::setNamesShown(bool shown)
{
    if (shown == m_namesShown)
        return;
    m_namesShown = shown;
    // Existing grids change now; makeGrid gives later ones the stored setting.
    for (const QPointer<RunItemListWidget> &grid : std::as_const(m_grids)) {
        if (grid)
            grid->setNamesShown(shown);
    }
    emit namesShownChanged(shown);
}
