// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/IconBoxTreeWidget.h"

#include "models/CategoryItemModel.h"
#include "models/RunItemMimePayload.h"
#include "store/RunItem.h"
#include "widgets/DroppedFile.h"
#include "widgets/FilterPresentation.h"
#include "widgets/FirstRun.h"
#include "widgets/GridPool.h"
#include "widgets/GridVirtualizer.h"
#include "widgets/RunItemDelegate.h"
#include "widgets/RunItemListWidget.h"

#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A category row dragged inside the tree. The data says only that; which row it is, the view that
// started the drag knows.
const QString &categoryMimeType()
{
    // Built once, on the first call, and shared by reference; the drag puts an empty payload under
    // this type, so only its presence counts.
    static const QString type = QStringLiteral("application/x-pexo-category");
    return type;
}

} // namespace

// The pool gets the tree as its view, so every grid it makes opens as a persistent editor here;
// the pool and the virtualizer are both children of the tree and go with it.
IconBoxTreeWidget::IconBoxTreeWidget(QWidget *parent)
    : QTreeView(parent), m_gridPool(new GridPool(this, this)), m_virtualizer(new GridVirtualizer(this)),
      m_filterPresentation(new FilterPresentation(this))
{
    setContextMenuPolicy(Qt::CustomContextMenu);
    setFocusPolicy(Qt::NoFocus);
    // No indentation and no branch marks, so a grid row spans the full width beneath its header.
    setIndentation(0);
    setRootIsDecorated(false);
    header()->setVisible(false);
    header()->setSectionResizeMode(QHeaderView::Stretch);
    setTextElideMode(Qt::ElideMiddle);
    // Grid rows can be much taller than a header, and per-item scrolling would jump a whole grid
    // at a time.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAcceptDrops(true);
    // mouseReleaseEvent already toggles on every left release, so a double-click must not toggle
    // once more.
    setExpandsOnDoubleClick(false);
    setDragDropMode(QAbstractItemView::InternalMove);

    // With the custom policy, a right-click emits customContextMenuRequested instead of sending a
    // context-menu event to the view.
    connect(this, &QWidget::customContextMenuRequested, this, &IconBoxTreeWidget::showContextMenu);
    connect(m_gridPool, &GridPool::rightClicked, this, &IconBoxTreeWidget::rightClickedOn);
    // Connected after the scroll area's own connection: the rows have moved when the grids follow.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_virtualizer, &GridVirtualizer::sync);
}

void IconBoxTreeWidget::setModel(QAbstractItemModel *model)
{
    // The open grids keep the delegate that handed them out; a second delegate would not hear them.
    if (model == this->model())
        return;
    // The tree owns the model from here on and deletes it with itself.
    if (model)
        model->setParent(this);
    QTreeView::setModel(model);
    auto *categoryModel = qobject_cast<CategoryItemModel *>(model);
    // Only a CategoryItemModel hears the filter relay; for any other model the pool is given null
    // and makes no grids.
    if (categoryModel)
        connect(this, &IconBoxTreeWidget::filterChanged, categoryModel, &CategoryItemModel::filterChanged);
    m_gridPool->setModel(categoryModel);
    // A new delegate is installed for each model, with the tree as its parent.
    setItemDelegate(new RunItemDelegate(m_gridPool, this));
}

void IconBoxTreeWidget::updateGeometries()
{
    // The base class lays the rows out first, so sync measures them where they now are.
    QTreeView::updateGeometries();
    m_virtualizer->sync();
}

void IconBoxTreeWidget::setNamesShown(bool shown)
{
    m_gridPool->setNamesShown(shown);
}

void IconBoxTreeWidget::setDropHandler(DropHandler handler)
{
    m_dropHandler = std::move(handler);
}

void IconBoxTreeWidget::handOverDroppedItem(std::unique_ptr<RunItem> runItem, int categoryId)
{
    // Without a handler, or for a null item, the unique_ptr goes out of scope here and the item is
    // destroyed.
    if (runItem && m_dropHandler)
        m_dropHandler(std::move(runItem), categoryId);
}

void IconBoxTreeWidget::updateFilter(const QString &pattern)
{
    emit filterChanged(pattern);
    // The relay has reached every grid's filter by now.
    m_filterPresentation->apply(pattern);
}

bool IconBoxTreeWidget::isExpandedByUser(const QModelIndex &categoryIndex) const
{
    return m_filterPresentation->isExpandedByUser(categoryIndex);
}

void IconBoxTreeWidget::deleteCategory()
{
    // contextIndex is set by showContextMenu; it is invalid if its row was removed in the
    // meantime.
    if (contextIndex.isValid())
        emit deleteCategoryRequested(contextIndex);
}

void IconBoxTreeWidget::renameCategory()
{
    if (contextIndex.isValid())
        emit renameCategoryRequested(contextIndex);
}

void IconBoxTreeWidget::rightClickedOn(const QModelIndex &index, RunItemListWidget *listView)
{
    if (!listView)
        return;
    bool ok = false;
    // The grid carries its category id as a dynamic property; a missing, unparsable or
    // non-positive id ends here.
    const int categoryId = listView->property("categoryId").toInt(&ok);
    if (!ok || categoryId <= 0)
        return;
    // An index from any model other than the grid's current one is dropped.
    if (!index.isValid() || index.model() != listView->model())
        return;
    // The grid shows its category through a filter proxy; the controller needs the row in the
    // category's own list, which differs from the visible row whenever a filter hides earlier items.
    QModelIndex sourceIndex = index;
    // For example, if the filter hides source rows 0 and 1, visible row 0 maps to source row 2.
    if (auto *proxy = qobject_cast<QSortFilterProxyModel *>(listView->model()))
        sourceIndex = proxy->mapToSource(index);
    if (!sourceIndex.isValid())
        return;
    emit rightClickedRunItem(categoryId, sourceIndex.row());
}

void IconBoxTreeWidget::showContextMenu(const QPoint &position)
{
    // Only a category header opens the menu; a click on a grid row or on empty space yields an
    // invalid index.
    contextIndex = categoryRowAt(position);
    if (!contextIndex.isValid())
        return;
    QMenu menu(this);
    menu.addAction(tr("Rename"), this, &IconBoxTreeWidget::renameCategory);
    menu.addAction(tr("Delete"), this, &IconBoxTreeWidget::deleteCategory);
    QAction *up = menu.addAction(tr("Move up"), this, &IconBoxTreeWidget::moveCategoryUp);
    // With three categories, row 0 cannot move up and row 2 cannot move down (2 + 1 < 3 is false).
    up->setEnabled(contextIndex.row() > 0);
    QAction *down = menu.addAction(tr("Move down"), this, &IconBoxTreeWidget::moveCategoryDown);
    down->setEnabled(contextIndex.row() + 1 < model()->rowCount());
    // exec blocks until the menu closes, and the chosen slot runs inside it, reading contextIndex.
    menu.exec(viewport()->mapToGlobal(position));
}

void IconBoxTreeWidget::moveCategoryUp()
{
    // Checked again because the rows may have changed while the menu was open.
    if (contextIndex.isValid() && contextIndex.row() > 0)
        emit moveCategoryRequested(contextIndex, contextIndex.row() - 1);
}

void IconBoxTreeWidget::moveCategoryDown()
{
    if (contextIndex.isValid() && contextIndex.row() + 1 < model()->rowCount())
        emit moveCategoryRequested(contextIndex, contextIndex.row() + 1);
}

void IconBoxTreeWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Releases never select, activate or edit: the base class is deliberately not called.
    if (event->button() != Qt::LeftButton)
        return;
    // Any left release over a row flips its expanded state; right and middle releases do nothing.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        setExpanded(index, !isExpanded(index));
}

QModelIndex IconBoxTreeWidget::categoryRowAt(const QPoint &position) const
{
    // A top-level index is a category header; its only child is the grid row.
    const QModelIndex index = indexAt(position);
    if (index.isValid() && !index.parent().isValid())
        return index;
    return {};
}

QModelIndex IconBoxTreeWidget::categoryOfGridRowAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    if (index.isValid() && index.parent().isValid())
        return index.parent();
    return {};
}

bool IconBoxTreeWidget::carriesUrls(const QMimeData *data)
{
    // Both the format and a non-empty parsed URL list are required.
    return data && data->hasFormat(QStringLiteral("text/uri-list")) && data->hasUrls();
}

bool IconBoxTreeWidget::carriesDraggedCategory(const QMimeData *data) const
{
    // m_draggedCategory is valid only during a drag started by this view, and the origin bytes
    // must match this process, so the same type arriving from another process is refused.
    return data && m_draggedCategory.isValid() && data->hasFormat(categoryMimeType()) &&
           data->data(RunItemMimePayload::originMimeType()) == RunItemMimePayload::processOrigin();
}

void IconBoxTreeWidget::startDrag(Qt::DropActions supportedActions)
{
    const QModelIndex index = currentIndex();
    // Only a category header is dragged this way; any other index gets the base-class drag.
    if (!index.isValid() || index.parent().isValid()) {
        QTreeView::startDrag(supportedActions);
        return;
    }
    // Set before exec, because the drag and drop events for this drag arrive while exec runs.
    m_draggedCategory = index;
    auto *data = new QMimeData;
    data->setData(categoryMimeType(), QByteArray());
    data->setData(RunItemMimePayload::originMimeType(), RunItemMimePayload::processOrigin());
    QDrag drag(this);
    drag.setMimeData(data);
    const QRect rect = visualRect(index);
    // The drag image is the header row as it is painted, and the hot spot keeps the pointer at the
    // same offset within it.
    drag.setPixmap(viewport()->grab(rect));
    drag.setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - rect.topLeft());
    // exec returns after the drop or a cancel; the state and the line are cleared in either case.
    drag.exec(Qt::MoveAction, Qt::MoveAction);
    m_draggedCategory = QPersistentModelIndex();
    setCategoryDropLine(-1);
}

int IconBoxTreeWidget::categoryDropRow(const QPoint &position, int *lineY) const
{
    // When the dragged row is gone, row() is -1, but the validity check below then returns -1
    // anyway.
    const int from = m_draggedCategory.row();
    const int count = model() ? model()->rowCount() : 0;
    if (!m_draggedCategory.isValid() || count == 0)
        return -1;
    QModelIndex index = indexAt(position);
    if (index.parent().isValid())
        index = index.parent();
    // Below the last row the pointer counts as over the last category.
    const int row = index.isValid() ? index.row() : count - 1;
    *lineY = -1;
    // Moving up, the line sits on top of the target header; when row equals from, lineY stays -1
    // and no line is drawn.
    if (row < from) {
        *lineY = visualRect(model()->index(row, 0)).top();
    } else if (row > from) {
        // Below the category it takes the place of, and below its grid when that is open.
        const QModelIndex header = model()->index(row, 0);
        const QModelIndex grid = model()->index(0, 0, header);
        // For example, dragging row 1 over row 3 of five puts the line at the top of row 4; over
        // row 4, the last one, it goes under row 4's grid if that row is open, else under its
        // header.
        const QRect last = isExpanded(header) && grid.isValid() ? visualRect(grid) : visualRect(header);
        *lineY = row + 1 < count ? visualRect(model()->index(row + 1, 0)).top() : last.bottom();
    }
    return row;
}

void IconBoxTreeWidget::setCategoryDropLine(int y)
{
    // Drag moves come in quickly; the viewport is repainted only when the line really moves.
    if (y == m_categoryDropLine)
        return;
    m_categoryDropLine = y;
    viewport()->update();
}

void IconBoxTreeWidget::dragLeaveEvent(QDragLeaveEvent *event)
{
    setCategoryDropLine(-1);
    QTreeView::dragLeaveEvent(event);
}

bool IconBoxTreeWidget::hasNoCategory() const
{
    // No model counts the same as a model without rows.
    return !model() || model()->rowCount() == 0;
}

void IconBoxTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (carriesDraggedCategory(event->mimeData())) {
        // The view's own drag state: it scrolls near its edges while the row travels.
        setState(DraggingState);
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    // Files are taken only over a grid row, or anywhere while there is no category to aim at.
    if (carriesUrls(event->mimeData()) &&
        (hasNoCategory() || categoryOfGridRowAt(event->position().toPoint()).isValid())) {
        event->acceptProposedAction();
        return;
    }
    QAbstractItemView::dragEnterEvent(event);
}

void IconBoxTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (carriesDraggedCategory(event->mimeData())) {
        int lineY = -1;
        const QPoint position = event->position().toPoint();
        categoryDropRow(position, &lineY);
        setCategoryDropLine(lineY);
        // With a margin of 16 and a viewport 400 high, the view scrolls when y is below 16 or
        // above 384.
        if (hasAutoScroll() &&
            (position.y() < autoScrollMargin() || position.y() > viewport()->height() - autoScrollMargin()))
            startAutoScroll();
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    if (carriesUrls(event->mimeData()) &&
        (hasNoCategory() || categoryOfGridRowAt(event->position().toPoint()).isValid())) {
        event->acceptProposedAction();
        return;
    }
    QTreeView::dragMoveEvent(event);
}

void IconBoxTreeWidget::dropEvent(QDropEvent *event)
{
    if (carriesDraggedCategory(event->mimeData())) {
        int lineY = -1;
        const int row = categoryDropRow(event->position().toPoint(), &lineY);
        setCategoryDropLine(-1);
        // Ends the scrolling and the drag state that dragEnterEvent began.
        stopAutoScroll();
        setState(NoState);
        event->setDropAction(Qt::MoveAction);
        event->accept();
        // A drop on the dragged category's own row, or with no row at all, requests nothing.
        if (row >= 0 && row != m_draggedCategory.row())
            emit moveCategoryRequested(m_draggedCategory, row);
        return;
    }
    // Any other payload is refused here and not passed to the base class, so no row is moved by
    // the model's own drop handling.
    if (!carriesUrls(event->mimeData()))
        return;
    if (hasNoCategory()) {
        dropIntoFirstCategory(event->mimeData()->urls());
        return;
    }
    const QModelIndex category = categoryOfGridRowAt(event->position().toPoint());
    if (!category.isValid())
        return;
    bool ok = false;
    // A category header keeps its id under Qt::UserRole.
    const int categoryId = category.data(Qt::UserRole).toInt(&ok);
    if (!ok || categoryId <= 0)
        return;
    // One item per URL, each handed over before the next file is looked at.
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl &url : urls)
        handOverDroppedItem(std::unique_ptr<RunItem>(runItemFromDroppedUrl(url)), categoryId);
}

void IconBoxTreeWidget::dropIntoFirstCategory(const QList<QUrl> &urls)
{
    // The items come first: a drop that yields nothing to add must not leave an empty category behind.
    std::vector<std::unique_ptr<RunItem>> items;
    bool anyValid = false;
    for (const QUrl &url : urls) {
        items.emplace_back(runItemFromDroppedFile(url.toLocalFile()));
        anyValid = anyValid || items.back()->isValid();
    }
    // With no valid item, no category is asked for and every item is destroyed.
    if (!anyValid)
        return;
    // The receiver is expected to add the category before this returns; if the model still has no
    // row, the items are destroyed unused.
    emit firstCategoryRequested(FirstRun::categoryNameForDrop(urls));
    if (!model() || model()->rowCount() == 0)
        return;
    bool ok = false;
    const int categoryId = model()->index(0, 0).data(Qt::UserRole).toInt(&ok);
    if (!ok || categoryId <= 0)
        return;
    // Every item, valid or not, is handed over to the new first category.
    for (std::unique_ptr<RunItem> &item : items)
        handOverDroppedItem(std::move(item), categoryId);
}

void IconBoxTreeWidget::paintEvent(QPaintEvent *event)
{
    // The drop line and the hint are painted over the rows the base class has drawn.
    QTreeView::paintEvent(event);
    QPainter painter(viewport());
    if (m_categoryDropLine >= 0) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawLine(0, m_categoryDropLine, viewport()->width(), m_categoryDropLine);
    }
    if (hasNoCategory())
        FirstRun::paintHint(&painter, viewport()->rect(), viewport());
}
