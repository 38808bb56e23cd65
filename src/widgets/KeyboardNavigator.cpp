// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/KeyboardNavigator.h"

#include "widgets/IconBoxTreeWidget.h"
#include "widgets/RunItemListWidget.h"
#include "widgets/ShownGrids.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

namespace {

// None means the key takes no part in Tab navigation.
enum class Tab
{
    None,
    Forward,
    Backward
};

// Ctrl, Alt or Meta with Tab never counts, so those combinations keep their usual meaning. Backtab
// and Shift+Tab both go backward.
Tab tabDirection(const QKeyEvent *event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return Tab::None;
    if (event->key() == Qt::Key_Backtab ||
        (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier)))
        return Tab::Backward;
    return event->key() == Qt::Key_Tab ? Tab::Forward : Tab::None;
}

bool isEnter(const QKeyEvent *event)
{
    // Return on the main keyboard and Enter on the keypad act alike.
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool isPlainArrow(const QKeyEvent *event)
{
    // The keypad's arrows count as arrows; with a modifier the grid keeps its own meaning of the key.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

// A null grid or a grid without a model counts as empty, so callers can pass a grid straight from
// a lookup.
int itemCount(const RunItemListWidget *grid)
{
    return grid && grid->model() ? grid->model()->rowCount() : 0;
}

// Icons per line, as the grid has laid them out (a grid of one line counts its icons).
int columnsOf(const RunItemListWidget *grid)
{
    // Counts the items from row 0 that share the first item's top edge, which relies on rows being
    // laid out left to right in row order. With 7 icons at 3 per line, rows 0–2 share a top and
    // row 3 does not, giving 3. A single line of 5 gives 5, because the loop stops at count.
    const int count = itemCount(grid);
    if (count <= 1)
        return 1;
    const QAbstractItemModel *model = grid->model();
    const int top = grid->visualRect(model->index(0, 0)).top();
    int columns = 1;
    while (columns < count && grid->visualRect(model->index(columns, 0)).top() == top)
        ++columns;
    return columns;
}

} // namespace

KeyboardNavigator::KeyboardNavigator(QLineEdit *filterField, IconBoxTreeWidget *tree, QObject *parent)
    : QObject(parent), m_filterField(filterField), m_tree(tree)
{
    if (m_filterField)
        m_filterField->installEventFilter(this);
    if (m_tree) {
        // The tree's delegate makes every grid a child of the viewport when it opens the grid's row,
        // whenever that happens.
        m_tree->viewport()->installEventFilter(this);
        // Grids that are already open are watched here; later ones are caught through ChildAdded
        // in eventFilter.
        const QObjectList children = m_tree->viewport()->children();
        for (QObject *child : children)
            watchGrid(child);
    }
}

void KeyboardNavigator::watchGrid(QObject *object)
{
    // Non-grid children of the viewport are ignored.
    if (auto *grid = qobject_cast<RunItemListWidget *>(object))
        grid->installEventFilter(this);
}

void KeyboardNavigator::focusFilter()
{
    // The field is held by a QPointer, so this does nothing once the field is gone.
    if (!m_filterField)
        return;
    m_filterField->setFocus(Qt::ShortcutFocusReason);
    m_filterField->selectAll();
}

bool KeyboardNavigator::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded && m_tree && watched == m_tree->viewport()) {
        // The new child is watched, and false lets the viewport still handle the event.
        watchGrid(static_cast<QChildEvent *>(event)->child());
        return false;
    }
    // Only key presses are handled. Once the tree is gone every event passes through untouched.
    if (event->type() != QEvent::KeyPress || !m_tree)
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    if (watched == m_filterField)
        return filterFieldKey(keyEvent);
    if (auto *grid = qobject_cast<RunItemListWidget *>(watched))
        return gridKey(grid, keyEvent);
    return false;
}

bool KeyboardNavigator::filterFieldKey(QKeyEvent *event)
{
    const Tab tab = tabDirection(event);
    // A null origin makes moveFocus search from the filter field's side of the grids.
    if (tab != Tab::None)
        return moveFocus(nullptr, tab == Tab::Forward);
    // Other modified keys, such as Ctrl+A, stay with the field itself.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (event->key() == Qt::Key_Escape) {
        // The first Escape clears the text; a second one, on the empty field, asks to dismiss the
        // window.
        if (m_filterField->text().isEmpty())
            emit dismissRequested();
        else
            m_filterField->clear();
        return true;
    }
    if (isEnter(event)) {
        // Emitting activated for the first icon does what a double click on it would. With an
        // empty filter nothing starts, yet the key is still consumed.
        if (RunItemListWidget *grid = firstMatchGrid())
            emit grid->activated(grid->model()->index(0, 0));
        return true;
    }
    if (event->key() == Qt::Key_Down) {
        // Into the first match, or without a filter into the first grid where its user left it.
        if (RunItemListWidget *grid = firstMatchGrid()) {
            enter(grid, 0, Qt::OtherFocusReason);
        } else if (RunItemListWidget *first = ShownGrids::next(m_tree, -1, 1)) {
            const QModelIndex current = first->currentIndex();
            // Without a filter, the grid's current icon is kept if it has one, otherwise the first
            // icon.
            enter(first, current.isValid() ? current.row() : 0, Qt::OtherFocusReason);
        }
        // Down is consumed even when no grid is shown.
        return true;
    }
    // Any other key goes on to the field as typing.
    return false;
}

bool KeyboardNavigator::gridKey(RunItemListWidget *grid, QKeyEvent *event)
{
    const Tab tab = tabDirection(event);
    if (tab != Tab::None)
        return moveFocus(grid, tab == Tab::Forward);
    if (isEnter(event)) {
        // What a double click does: the same signal, so the same start and the same messages.
        const QModelIndex current = grid->currentIndex();
        // Without a current icon Enter starts nothing but is still consumed.
        if (current.isValid())
            emit grid->activated(current);
        return true;
    }
    if (isPlainArrow(event)) {
        // Plain arrows are always consumed, so the grid's own arrow handling never runs even when
        // no move happens.
        moveWithArrow(grid, event->key());
        return true;
    }
    // Other keys, such as Home or Delete, reach the grid.
    return false;
}

RunItemListWidget *KeyboardNavigator::firstMatchGrid() const
{
    // A first match exists only while the filter has text; it is the first shown grid.
    if (!m_filterField || m_filterField->text().isEmpty())
        return nullptr;
    return ShownGrids::next(m_tree, -1, 1);
}

bool KeyboardNavigator::moveFocus(RunItemListWidget *from, bool forward)
{
    // From the filter field the search starts before the first category row or after the last one.
    int row = -1;
    // From a grid the search starts at its category row. From the field going backward it starts
    // at rowCount, one past the last row, so stepping by -1 finds the last grid.
    if (from)
        row = ShownGrids::categoryRowOf(m_tree, from);
    else if (!forward && m_tree->model())
        row = m_tree->model()->rowCount();
    RunItemListWidget *target = ShownGrids::next(m_tree, row, forward ? 1 : -1);
    if (!target) {
        // Past the last grid (or before the first) comes the filter field again.
        if (m_filterField) {
            m_filterField->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            m_filterField->selectAll();
        }
        // Always true, so Tab never escapes this cycle, even when the field is gone.
        return true;
    }
    const QModelIndex current = target->currentIndex();
    // The target grid keeps its current icon, so returning to a grid resumes where the user left
    // it.
    enter(target, current.isValid() ? current.row() : 0,
          forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void KeyboardNavigator::moveWithArrow(RunItemListWidget *grid, int key)
{
    const int count = itemCount(grid);
    // An empty grid ignores arrows.
    if (count == 0)
        return;
    const QModelIndex current = grid->currentIndex();
    // The current row is clamped into range; with no current icon the move starts from row 0.
    const int row = current.isValid() ? qBound(0, current.row(), count - 1) : 0;
    const int columns = columnsOf(grid);
    const int column = row % columns;
    const int line = row / columns;
    const int lastLine = (count - 1) / columns;
    const int categoryRow = ShownGrids::categoryRowOf(m_tree, grid);

    switch (key) {
    case Qt::Key_Right:
        // Right from the last icon moves to the next grid's first icon. After the last grid
        // nothing happens.
        if (row + 1 < count)
            makeCurrent(grid, grid->model()->index(row + 1, 0));
        else if (RunItemListWidget *next = ShownGrids::next(m_tree, categoryRow, 1))
            enter(next, 0, Qt::OtherFocusReason);
        break;
    case Qt::Key_Left:
        // Left from the first icon moves to the previous grid's last icon.
        if (row > 0)
            makeCurrent(grid, grid->model()->index(row - 1, 0));
        else if (RunItemListWidget *previous = ShownGrids::next(m_tree, categoryRow, -1))
            enter(previous, itemCount(previous) - 1, Qt::OtherFocusReason);
        break;
    case Qt::Key_Down:
        if (row + columns < count)
            makeCurrent(grid, grid->model()->index(row + columns, 0));
        else if (line < lastLine) // below is the short last line's empty end
            makeCurrent(grid, grid->model()->index(count - 1, 0));
        else if (RunItemListWidget *next = ShownGrids::next(m_tree, categoryRow, 1))
            enter(next, qMin(column, itemCount(next) - 1), Qt::OtherFocusReason);
        break;
    case Qt::Key_Up:
        if (row - columns >= 0) {
            // Up goes to the previous grid's last line, at the same column where it exists. With 7
            // icons at 3 per line the last line starts at 6, so column 2 gives min(8, 6) = 6.
            makeCurrent(grid, grid->model()->index(row - columns, 0));
        } else if (RunItemListWidget *previous = ShownGrids::next(m_tree, categoryRow, -1)) {
            const int previousCount = itemCount(previous);
            const int previousColumns = columnsOf(previous);
            const int lastLineStart = (previousCount - 1) / previousColumns * previousColumns;
            enter(previous, qMin(lastLineStart + column, previousCount - 1), Qt::OtherFocusReason);
        } else {
            // Up from the top line of the first grid returns to the filter field.
            focusFilter();
        }
        break;
    default:
        break;
    }
}

void KeyboardNavigator::enter(RunItemListWidget *grid, int row, Qt::FocusReason reason)
{
    // Focus comes first, then the current icon, so the new current icon is drawn as focused.
    grid->setFocus(reason);
    makeCurrent(grid, grid->model()->index(row, 0));
}

void KeyboardNavigator::makeCurrent(RunItemListWidget *grid, const QModelIndex &index)
{
    // With single selection the new current icon is also the selected one, so that what Delete
    // removes is what the user sees marked.
    grid->setCurrentIndex(index);
    // The grids sit inside the tree's viewport, so making a cell visible means scrolling the tree,
    // not the grid.
    scrollToCell(grid, index);
}

void KeyboardNavigator::scrollToCell(RunItemListWidget *grid, const QModelIndex &index)
{
    QRect area = grid->visualRect(index);
    // An empty rectangle, for example for an invalid index, causes no scrolling.
    if (area.isEmpty())
        return;
    // This is decided in the grid's own coordinates, before the rectangle is mapped into the
    // tree's viewport.
    const bool topLine = area.top() == grid->visualRect(grid->model()->index(0, 0)).top();
    area.moveTopLeft(grid->viewport()->mapTo(m_tree->viewport(), area.topLeft()));
    // On a grid's top line the category's own row comes into view with it.
    if (topLine) {
        const QModelIndex category = m_tree->model()->index(ShownGrids::categoryRowOf(m_tree, grid), 0);
        const QRect header = m_tree->visualRect(category);
        // If the category row has no valid rectangle, only the cell itself is brought into view.
        if (header.isValid())
            area.setTop(qMin(area.top(), header.top()));
    }
    QScrollBar *bar = m_tree->verticalScrollBar();
    const int height = m_tree->viewport()->height();
    // Scrolls by the least amount. Above the viewport, up by the overhang. Below it, down just
    // enough to show the bottom, but never past the top: with a height of 300, top 280 and bottom
    // 330 give min(31, 280) = 31.
    if (area.top() < 0)
        bar->setValue(bar->value() + area.top());
    else if (area.bottom() >= height)
        bar->setValue(bar->value() + qMin(area.bottom() - height + 1, area.top()));
}
