// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FilterPresentation.h"

#include "widgets/IconBoxTreeWidget.h"
#include "widgets/RunItemListWidget.h"
#include "widgets/ShownGrids.h"

namespace {

int categoryId(const QModelIndex &categoryIndex)
{
    return categoryIndex.data(Qt::UserRole).toInt();
}

} // namespace

FilterPresentation::FilterPresentation(IconBoxTreeWidget *tree) : QObject(tree), m_tree(tree) {}

void FilterPresentation::apply(const QString &pattern)
{
    const QAbstractItemModel *model = m_tree->model();
    if (!model)
        return;
    if (pattern.isEmpty()) {
        if (m_active)
            restore();
        return;
    }
    m_active = true;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex category = model->index(row, 0);
        // A category added while a filter is set has its state taken at the next pattern.
        const int id = categoryId(category);
        if (!m_userExpanded.contains(id))
            m_userExpanded.insert(id, m_tree->isExpanded(category));
        const bool matches = ShownGrids::itemCount(m_tree, row) > 0;
        // Hiding schedules a new layout of every row even when nothing changes.
        if (m_tree->isRowHidden(row, QModelIndex()) == matches)
            m_tree->setRowHidden(row, QModelIndex(), !matches);
        if (matches)
            m_tree->setExpanded(category, true);
    }
    markFirstMatch();
}

bool FilterPresentation::isExpandedByUser(const QModelIndex &categoryIndex) const
{
    if (m_active) {
        const auto state = m_userExpanded.constFind(categoryId(categoryIndex));
        if (state != m_userExpanded.constEnd())
            return *state;
    }
    return m_tree->isExpanded(categoryIndex);
}

void FilterPresentation::markFirstMatch()
{
    RunItemListWidget *grid = ShownGrids::next(m_tree, -1, 1);
    clearOtherSelections(grid);
    if (!grid)
        return;
    // A current index set from outside, with single selection, is also the selected one.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    m_tree->scrollTo(m_tree->model()->index(ShownGrids::categoryRowOf(m_tree, grid), 0));
}

void FilterPresentation::clearOtherSelections(const RunItemListWidget *marked)
{
    // Only the match is shown selected. A grid whose current icon the filter has just hidden selects
    // another one of its own accord (single selection keeps one selected), and the last match is
    // still selected. The grid that the user works in keeps what the user chose there.
    for (int row = 0; row < m_tree->model()->rowCount(); ++row) {
        RunItemListWidget *grid = ShownGrids::existingGridAt(m_tree, row);
        if (grid && grid != marked && !grid->hasFocus() && grid->selectionModel())
            grid->selectionModel()->clearSelection();
    }
}

void FilterPresentation::restore()
{
    const QAbstractItemModel *model = m_tree->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex category = model->index(row, 0);
        if (m_tree->isRowHidden(row, QModelIndex()))
            m_tree->setRowHidden(row, QModelIndex(), false);
        const auto state = m_userExpanded.constFind(categoryId(category));
        if (state != m_userExpanded.constEnd())
            m_tree->setExpanded(category, *state);
    }
    m_userExpanded.clear();
    m_active = false;
    clearOtherSelections(nullptr);
}
