// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/GridVirtualizer.h"

#include "models/CategoryItemModel.h"
#include "widgets/GridPool.h"
#include "widgets/IconBoxTreeWidget.h"
#include "widgets/RunItemDelegate.h"
#include "widgets/RunItemListWidget.h"

#include <QApplication>
#include <QScopedValueRollback>

GridVirtualizer::GridVirtualizer(IconBoxTreeWidget *tree) : QObject(tree), m_tree(tree) {}

void GridVirtualizer::sync()
{
    if (!m_tree->grids()->model() || !m_tree->isVisible())
        return;
    // Opening a grid can lay the tree out again, which asks for another sync: it is done after this one.
    if (m_syncing) {
        m_syncAgain = true;
        return;
    }
    const QScopedValueRollback<bool> guard(m_syncing, true);
    // Rows without a grid are measured against the viewport's width; only the grids hear of a new width
    // by themselves.
    const auto *delegate = qobject_cast<const RunItemDelegate *>(m_tree->itemDelegate());
    if (delegate && delegate->measuredWidth() >= 0 &&
        delegate->measuredWidth() != m_tree->viewport()->width())
        m_tree->scheduleDelayedItemsLayout();
    const int viewportHeight = m_tree->viewport()->height();
    for (int round = 0; round < 4; ++round) {
        m_syncAgain = false;
        openGridsNearView(viewportHeight);
        if (!m_syncAgain)
            break;
    }
    disposeFarGrids(viewportHeight);
}

void GridVirtualizer::openGridsNearView(int viewportHeight)
{
    GridPool *grids = m_tree->grids();
    const CategoryItemModel *model = grids->model();
    const int lead = viewportHeight / 2;
    const QList<int> rows = categoryRowsBetween(-lead, viewportHeight + lead);
    for (const int row : rows) {
        const QModelIndex gridRow = model->index(0, 0, model->index(row, 0));
        if (m_tree->indexWidget(gridRow))
            continue;
        // The pool opens a grid it makes; a grid that it made before but that is not open is opened here.
        RunItemListWidget *grid = grids->gridAt(row);
        if (!grid)
            continue;
        if (!m_tree->indexWidget(gridRow))
            m_tree->openPersistentEditor(gridRow);
        // An icon view places its items from a timer (a resize waits 100 ms); a grid coming into sight
        // places them now, so that the frame that shows it shows its icons.
        grid->doItemsLayout();
    }
}

void GridVirtualizer::disposeFarGrids(int viewportHeight)
{
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    const QWidget *focus = QApplication::focusWidget();
    const int above = -2 * viewportHeight;
    const int below = 3 * viewportHeight;
    const GridPool *grids = m_tree->grids();
    const CategoryItemModel *model = grids->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        RunItemListWidget *grid = grids->existingGridAt(row);
        if (!grid || grid == focus || grid->isAncestorOf(focus))
            continue;
        const QModelIndex gridRow = model->index(0, 0, model->index(row, 0));
        if (m_tree->indexWidget(gridRow) != grid)
            continue;
        const QRect area = grid->geometry();
        // A grid in a closed category is hidden by the tree.
        if (grid->isVisible() && area.bottom() >= above && area.top() < below)
            continue;
        m_tree->closePersistentEditor(gridRow);
    }
}

QList<int> GridVirtualizer::categoryRowsBetween(int top, int bottom) const
{
    QList<int> rows;
    QModelIndex index = m_tree->indexAt(QPoint(0, 0));
    if (!index.isValid())
        return rows;
    int y = m_tree->visualRect(index).top();
    while (y > top) {
        const QModelIndex above = m_tree->indexAbove(index);
        if (!above.isValid())
            break;
        index = above;
        y -= m_tree->rowHeight(index);
    }
    for (; index.isValid() && y < bottom; index = m_tree->indexBelow(index)) {
        const int height = m_tree->rowHeight(index);
        if (index.parent().isValid() && y + height > top)
            rows << index.parent().row();
        y += height;
    }
    return rows;
}
