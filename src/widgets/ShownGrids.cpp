// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ShownGrids.h"

#include "models/CategoryItemModel.h"
#include "widgets/GridPool.h"
#include "widgets/IconBoxTreeWidget.h"
#include "widgets/RunItemListWidget.h"

#include <algorithm>

namespace {

// Null when there is no tree or its pool has no model yet, so every function below then reports no
// grid, -1 or 0.
GridPool *gridPool(const IconBoxTreeWidget *tree)
{
    return tree && tree->grids()->model() ? tree->grids() : nullptr;
}

const CategoryItemModel *categoryModel(const IconBoxTreeWidget *tree)
{
    const GridPool *grids = gridPool(tree);
    return grids ? grids->model() : nullptr;
}

} // namespace

namespace ShownGrids {

// This may create the grid through the pool. Use existingGridAt to look without creating one.
RunItemListWidget *gridAt(const IconBoxTreeWidget *tree, int categoryRow)
{
    GridPool *grids = gridPool(tree);
    return grids ? grids->gridAt(categoryRow) : nullptr;
}

RunItemListWidget *existingGridAt(const IconBoxTreeWidget *tree, int categoryRow)
{
    const GridPool *grids = gridPool(tree);
    return grids ? grids->existingGridAt(categoryRow) : nullptr;
}

int categoryRowOf(const IconBoxTreeWidget *tree, RunItemListWidget *grid)
{
    const GridPool *grids = gridPool(tree);
    // A grid the pool no longer places in a row gives an invalid index, whose parent's row is -1.
    if (!grids || !grid)
        return -1;
    // The grid row's parent is its category row.
    return grids->gridRowOf(grid).parent().row();
}

int itemCount(const IconBoxTreeWidget *tree, int categoryRow)
{
    // Counted without making a grid that is out of sight.
    const GridPool *grids = gridPool(tree);
    // A negative count from the pool is reported as 0.
    return grids ? std::max(0, grids->visibleItemCount(categoryRow)) : 0;
}

RunItemListWidget *at(const IconBoxTreeWidget *tree, int categoryRow)
{
    const CategoryItemModel *model = categoryModel(tree);
    if (!model || categoryRow < 0 || categoryRow >= model->rowCount())
        return nullptr;
    const QModelIndex category = model->index(categoryRow, 0);
    // A hidden or collapsed category is not in sight, and it is tested before gridAt so that no
    // grid is made for it.
    if (tree->isRowHidden(categoryRow, QModelIndex()) || !tree->isExpanded(category))
        return nullptr;
    // A category that shows no icon is skipped, and no grid is made for it.
    return itemCount(tree, categoryRow) > 0 ? gridAt(tree, categoryRow) : nullptr;
}

RunItemListWidget *next(const IconBoxTreeWidget *tree, int categoryRow, int step)
{
    const CategoryItemModel *model = categoryModel(tree);
    // A step of 0 would never leave the starting row.
    if (!model || step == 0)
        return nullptr;
    const int rows = model->rowCount();
    // The walk starts one step from categoryRow: from -1 with step 1 it tries row 0 first, and
    // from the row count with step -1 it tries the last row.
    for (int row = categoryRow + step; row >= 0 && row < rows; row += step) {
        if (RunItemListWidget *grid = at(tree, row))
            return grid;
    }
    return nullptr;
}

} // namespace ShownGrids
