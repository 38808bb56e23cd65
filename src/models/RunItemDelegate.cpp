#include "models/RunItemDelegate.h"

#include "models/CategoryItemModel.h"
#include "widgets/RunItemListWidget.h"

RunItemDelegate::RunItemDelegate(CategoryItemModel *model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{}

QWidget *RunItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                       const QModelIndex &index) const
{
    if (!m_model)
        return nullptr;
    // A top-level index has an invalid parent, row -1, which names no grid.
    auto *grid = qobject_cast<RunItemListWidget *>(m_model->widgetAt(index.parent().row()));
    if (!grid)
        return nullptr;
    grid->setParent(parent);
    connect(grid, &RunItemListWidget::resized, const_cast<RunItemDelegate *>(this),
            &RunItemDelegate::updateSize, Qt::UniqueConnection);
    return grid;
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

void RunItemDelegate::updateSize(RunItemListWidget *widget, const QSize &)
{
    if (!m_model)
        return;
    const QModelIndex index = m_model->indexOfWidget(widget);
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
