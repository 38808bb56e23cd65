// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class IconBoxTreeWidget;
class RunItemListWidget;

// The icon grids of the category tree as the user sees them, in the order shown: a grid counts when
// its category row is shown and open and the grid shows at least one icon. Grids are reached through
// the tree's grid pool, one row at a time.
namespace ShownGrids {

// The category row whose grid this is, or -1.
int categoryRowOf(const IconBoxTreeWidget *tree, RunItemListWidget *grid);

// The grid of a category row, shown or not, made now if it does not exist yet; null for no such row.
RunItemListWidget *gridAt(const IconBoxTreeWidget *tree, int categoryRow);

// The grid of a category row if it exists now; never makes one.
RunItemListWidget *existingGridAt(const IconBoxTreeWidget *tree, int categoryRow);

// The grid of a category row when it counts as shown, otherwise null.
RunItemListWidget *at(const IconBoxTreeWidget *tree, int categoryRow);

// The first shown grid after (step 1) or before (step -1) a category row; -1 and the row count are
// valid starting rows. Null when there is none.
RunItemListWidget *next(const IconBoxTreeWidget *tree, int categoryRow, int step);

// The number of icons a category's grid shows (0 when it has none).
int itemCount(const IconBoxTreeWidget *tree, int categoryRow);

} // namespace ShownGrids
