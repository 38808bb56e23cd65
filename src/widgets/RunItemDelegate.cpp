// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/RunItemDelegate.h"

#include "models/CategoryItemModel.h"
#include "widgets/GridCell.h"
#include "widgets/GridPool.h"
#include "widgets/RunItemListWidget.h"

#include <QAbstractItemView>

RunItemDelegate::RunItemDelegate(GridPool *grids, QObject *parent)
    : QStyledItemDelegate(parent), m_grids(grids)
{
    if (!m_grids)
        return;
    connect(m_grids, &GridPool::namesShownChanged, this, &RunItemDelegate::relayAllRows);
    if (const CategoryItemModel *categories = model()) {
        connect(categories, &CategoryItemModel::visibleItemCountsChanged, this, &RunItemDelegate::relay);
        connect(categories, &CategoryItemModel::visibleItemCountChanged, this,
                &RunItemDelegate::relayRowWithoutGrid);
    }
}

const CategoryItemModel *RunItemDelegate::model() const
{
    return m_grids ? m_grids->model() : nullptr;
}

QWidget *RunItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                       const QModelIndex &index) const
{
    if (!m_grids || index.model() != model())
        return nullptr;
    // A top-level index has an invalid parent, row -1, which names no grid.
    RunItemListWidget *grid = m_grids->gridForEditor(index.parent().row());
    if (!grid)
        return nullptr;
    grid->setParent(parent);
    connect(grid, &RunItemListWidget::resized, const_cast<RunItemDelegate *>(this),
            &RunItemDelegate::updateSize, Qt::UniqueConnection);
    return grid;
}

void RunItemDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    auto *grid = qobject_cast<RunItemListWidget *>(editor);
    if (m_grids && m_grids->dispose(grid))
        return;
    QStyledItemDelegate::destroyEditor(editor, index);
}

QSize RunItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QModelIndex category = index.parent();
    const CategoryItemModel *categories = model();
    if (categories && index.isValid() && index.model() == categories && !category.isValid()) {
        // What the base class measures with besides the name.
        const QString key = option.font.key() + QLatin1Char('|') +
                            QString::number(quintptr(option.widget ? option.widget->style() : nullptr)) +
                            QLatin1Char('|') + QString::number(option.decorationSize.width()) +
                            QLatin1Char('x') + QString::number(option.decorationSize.height()) +
                            QLatin1Char('|') + QString::number(int(option.features)) + QLatin1Char('|') +
                            QString::number(int(option.direction));
        if (key != m_categoryHintsKey) {
            m_categoryHints.clear();
            m_categoryHintsKey = key;
        }
        const QString name = index.data(Qt::DisplayRole).toString();
        if (const auto known = m_categoryHints.constFind(name); known != m_categoryHints.constEnd())
            return *known;
        const QSize hint = QStyledItemDelegate::sizeHint(option, index);
        m_categoryHints.insert(name, hint);
        return hint;
    }
    if (!categories || !category.isValid() || category.model() != categories)
        return QStyledItemDelegate::sizeHint(option, index);
    if (const RunItemListWidget *grid = m_grids->existingGridAt(category.row()); grid && grid->parentWidget())
        return grid->sizeHint();
    // Measured like the grid measures itself: against the width of the viewport it would sit in.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    if (!view)
        return QStyledItemDelegate::sizeHint(option, index);
    const int width = view->viewport()->width();
    m_measuredWidth = width;
    // The grid would take its font from the viewport.
    const QSize cell = GridCell::size(m_grids->namesShown(), view->viewport()->fontMetrics());
    return {width, RunItemListWidget::heightFor(m_grids->visibleItemCount(category.row()), width, cell)};
}

bool RunItemDelegate::eventFilter(QObject *object, QEvent *event)
{
    // Qt 6 filters every editor's events and takes Tab, Backtab, Escape, Return and Enter, and the loss
    // of focus, as the end of an edit: it closes the editor and, since the tree takes no focus, the
    // keyboard focus is lost on the way. The grids are persistent and never edit anything, so, as
    // under Qt 4, every such event goes to the grid itself.
    if (qobject_cast<RunItemListWidget *>(object))
        return false;
    return QStyledItemDelegate::eventFilter(object, event);
}

void RunItemDelegate::updateSize(RunItemListWidget *widget, const QSize &size)
{
    if (!m_grids)
        return;
    const QModelIndex index = m_grids->gridRowOf(widget);
    // A grid given back to the pool (or removed with its row) until it is deleted: no row to resize.
    if (!index.isValid())
        return;
    // A grid whose row already has the height the grid asks for needs no new layout of the tree; this
    // keeps the grids that open while the tree scrolls from laying the whole tree out once each.
    const QWidget *viewport = widget ? widget->parentWidget() : nullptr;
    const auto *view = qobject_cast<const QAbstractItemView *>(viewport ? viewport->parentWidget() : nullptr);
    if (view && view->viewport() == viewport && view->visualRect(index).height() == size.height())
        return;
    relay(index);
}

void RunItemDelegate::relayAllRows()
{
    // Rows without a grid are measured with the cell size: they need another height too.
    const CategoryItemModel *categories = model();
    if (categories && categories->rowCount() > 0)
        relay(categories->index(0, 0, categories->index(0, 0)));
}

void RunItemDelegate::relayRowWithoutGrid(const QModelIndex &gridRow)
{
    // A grid refits by itself when its items come and go.
    if (!m_grids->existingGridAt(gridRow.parent().row()))
        relay(gridRow);
}

void RunItemDelegate::relay(const QModelIndex &index)
{
    if (m_relayedThisPass) {
        m_deferred = index;
        return;
    }
    m_relayedThisPass = true;
    QMetaObject::invokeMethod(this, &RunItemDelegate::relayDeferred, Qt::QueuedConnection);
    emit sizeHintChanged(index);
}

void RunItemDelegate::relayDeferred()
{
    m_relayedThisPass = false;
    if (!m_deferred.isValid())
        return;
    const QModelIndex index = m_deferred;
    m_deferred = QPersistentModelIndex();
    // A relay of its own opens the next pass, so a change that this layout causes is still heard.
    m_relayedThisPass = true;
    QMetaObject::invokeMethod(this, &RunItemDelegate::relayDeferred, Qt::QueuedConnection);
    emit sizeHintChanged(index);
}
