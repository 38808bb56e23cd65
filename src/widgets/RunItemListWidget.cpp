// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/RunItemListWidget.h"

#include "widgets/GridCell.h"
#include "widgets/IconDelegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

RunItemListWidget::RunItemListWidget(QWidget *parent) : QListView(parent)
{
    setViewMode(QListView::IconMode);
    setWrapping(true);
    setFlow(QListView::LeftToRight);
    setIconSize(QSize(32, 32));
    setGridSize(QSize(36, 36));
    setSpacing(0);
    setDragEnabled(true);
    setDragDropOverwriteMode(true);
    setMovement(QListView::Snap);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDefaultDropAction(Qt::MoveAction);
    setResizeMode(QListView::Adjust);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setMouseTracking(true);
    setItemDelegate(new IconDelegate(this));
}

QSize RunItemListWidget::sizeHint() const
{
    const QWidget *parent = parentWidget();
    if (!parent)
        return QAbstractScrollArea::sizeHint();
    const int width = parent->width();
    const int count = model() ? model()->rowCount(QModelIndex()) : 0;
    // Measured against the parent, not against this widget, so that the tree's row height and the
    // grid's height settle after one pass.
    return QSize(width, heightFor(count, width, gridSize()));
}

int RunItemListWidget::heightFor(int count, int width, QSize grid)
{
    // The view puts whole icons on a line: as many as fit in the width less 4 pixels. Dividing the
    // icons' total width by the line's width instead would count a fraction of an icon per line, and
    // at most widths leave the last line of a long category out of sight.
    int rows = 1;
    const int divisor = width - 4;
    if (divisor > 0 && grid.width() > 0) {
        const int perLine = std::max(1, divisor / grid.width());
        rows = std::max(1, (count + perLine - 1) / perLine);
    }
    return rows * grid.height() + 4;
}

void RunItemListWidget::setModel(QAbstractItemModel *model)
{
    QListView::setModel(model);
    // The height follows what the grid shows, and a filter changes that without any item being added
    // or removed. Coalesced, since one new pattern can remove and insert rows in several runs.
    if (model) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &RunItemListWidget::scheduleRefit,
                Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &RunItemListWidget::scheduleRefit,
                Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::modelReset, this, &RunItemListWidget::scheduleRefit,
                Qt::UniqueConnection);
    }
}

void RunItemListWidget::scheduleRefit()
{
    if (m_refitPending)
        return;
    m_refitPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refitPending = false;
            updateSize();
        },
        Qt::QueuedConnection);
}

void RunItemListWidget::setNamesShown(bool shown)
{
    if (shown == m_namesShown)
        return;
    m_namesShown = shown;
    applyCellSize();
}

void RunItemListWidget::applyCellSize()
{
    const QSize cell = GridCell::size(m_namesShown, fontMetrics());
    if (auto *delegate = qobject_cast<IconDelegate *>(itemDelegate()))
        delegate->setNamesShown(m_namesShown);
    if (cell == gridSize())
        return;
    setGridSize(cell);
    // Everything that counts cells (the size hint, the row of the tree, the drop positions) follows.
    updateSize();
}

void RunItemListWidget::changeEvent(QEvent *event)
{
    QListView::changeEvent(event);
    // A grid takes its font from the tree once it is placed there, or from a style sheet.
    if (event->type() == QEvent::FontChange && m_namesShown)
        applyCellSize();
}

void RunItemListWidget::updateSize()
{
    adjustSize();
}

void RunItemListWidget::mousePressEvent(QMouseEvent *event)
{
    dragStartPosition = QPoint();
    const QPoint position = event->position().toPoint();
    if (event->button() == Qt::LeftButton && indexAt(position).isValid())
        dragStartPosition = position;
    event->accept();
    QAbstractItemView::mousePressEvent(event);
}

void RunItemListWidget::mouseMoveEvent(QMouseEvent *event)
{
    bool dragged = false;
    if ((event->buttons() & Qt::LeftButton) && currentIndex().isValid() && !dragStartPosition.isNull()) {
        const QPoint distance = event->position().toPoint() - dragStartPosition;
        if (distance.manhattanLength() >= QApplication::startDragDistance()) {
            // The generic item-view drag carries the model's payload; QListView's own icon-mode drag only
            // moves icons around on screen.
            QAbstractItemView::startDrag(Qt::CopyAction | Qt::MoveAction);
            dragStartPosition = QPoint();
            dragged = true;
        }
    }
    // The drag is over once startDrag returns, but the event still shows the button held: without the
    // resets the base class would take it for the start of a second drag (at once, or at the next hover
    // move), which would then wait for a button release that already happened.
    if (dragged)
        setState(NoState);
    QListView::mouseMoveEvent(event);
    if (dragged)
        setState(NoState);
}

void RunItemListWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid()) {
            emit rightClicked(index, this);
            event->accept();
        }
    }
    QListView::mouseReleaseEvent(event);
}

void RunItemListWidget::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Delete)
        return;
    const QModelIndexList selected = selectedIndexes();
    if (selected.isEmpty())
        return;
    emit requestingDeleteRunItem(selected.first(), this);
    adjustSize();
}

void RunItemListWidget::focusOutEvent(QFocusEvent *event)
{
    // Only the grid the user works in shows a selection.
    if (selectionModel())
        selectionModel()->clearSelection();
    event->accept();
}

void RunItemListWidget::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    emit resized(this, sizeHint());
}

void RunItemListWidget::dragMoveEvent(QDragMoveEvent *event)
{
    QListView::dragMoveEvent(event);
}

void RunItemListWidget::dropEvent(QDropEvent *event)
{
    // What a drop changes is the model's decision; a drop of this grid's own icon on its empty area only
    // moves the icon on screen (QListView's icon mode).
    QListView::dropEvent(event);
}
