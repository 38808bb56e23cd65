// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/RunItemListModel.h"

#include "models/RunItemIcon.h"
#include "models/RunItemMimePayload.h"
#include "models/RunItemRoles.h"
#include "store/Category.h"
#include "store/FieldLengths.h"
#include "store/RunItem.h"

#include <QAbstractProxyModel>
#include <QMimeData>
#include <QPixmap>
#include <algorithm>
#include <utility>

namespace {

// The name and the path, within the lengths the program shows (rich text, so that a name that looks
// like markup shows as it is written).
QString toolTip(const RunItem &item)
{
    // Both fields are cut to their shown lengths before they are escaped, so the cut can never
    // split an entity such as &amp; and the tooltip matches what the grid shows.
    const QString name = FieldLengths::elided(item.name(), FieldLengths::Name);
    const QString path = FieldLengths::elided(item.filePath(), FieldLengths::Path);
    QString text = QStringLiteral("<p style='white-space:pre'><b>%1</b><br>%2")
                       .arg(name.toHtmlEscaped(), path.toHtmlEscaped());
    // The translated note is escaped like the name and path, so a translation that holds < or &
    // shows as written.
    if (item.isFileMissing())
        text += QStringLiteral("<br><i>%1</i>")
                    .arg(RunItemListModel::tr("This file or folder no longer exists.").toHtmlEscaped());
    return text + QStringLiteral("</p>");
}

} // namespace

RunItemListModel::RunItemListModel(Category *category, QObject *parent)
    : QAbstractListModel(parent), m_category(category)
{}

int RunItemListModel::rowCount(const QModelIndex &) const
{
    // A detached model, or one whose category was deleted (the QPointer then reads null), reports
    // no rows.
    return m_category ? int(m_category->runItems().count()) : 0;
}

QVariant RunItemListModel::data(const QModelIndex &index, int role) const
{
    // The row is checked before runItemAt, so an invalid or out-of-range index, or a detached
    // model, gives an empty variant for every role.
    if (!index.isValid() || index.row() >= rowCount() || !m_category)
        return QVariant();
    const RunItem *item = m_category->runItemAt(index.row());
    if (!item)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::StatusTipRole:
        return FieldLengths::elided(item->name(), FieldLengths::Name);
    case Qt::ToolTipRole:
        return toolTip(*item);
    case RunItemRoles::FileMissing:
        return item->isFileMissing();
    case Qt::DecorationRole:
        // With no stored icon the built-in image goes in with an empty location, so RunItemIcon
        // can only scale it; otherwise the icon path lets it draw again from the source.
        if (item->icon().isNull())
            // The built-in picture, from its 64-pixel image: sharp at twice the density too.
            return RunItemIcon::icon(QPixmap(QStringLiteral(":/img/exeicon_64x64.png")), QString());
        return RunItemIcon::icon(item->icon(), item->iconPath());
    default:
        return QVariant();
    }
}

Qt::ItemFlags RunItemListModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the list's empty space: it takes drops only, which lets a drop
    // that lands on no item still reach dropMimeData.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
}

void RunItemListModel::detachCategory()
{
    if (!m_category)
        return;
    // The reset tells every view to drop its indexes in one step; from then on rowCount returns 0.
    beginResetModel();
    m_category = nullptr;
    endResetModel();
}

int RunItemListModel::sourceRow(const QModelIndex &index) const
{
    QModelIndex mapped = index;
    // The grid hands in indexes of its filter proxy; walk down any proxies to this model.
    while (mapped.isValid() && mapped.model() != this) {
        const auto *proxy = qobject_cast<const QAbstractProxyModel *>(mapped.model());
        if (!proxy)
            return -1;
        mapped = proxy->mapToSource(mapped);
    }
    // Callers may call runItemAt(row) directly, since -1 is returned whenever the row names no
    // item or the model is detached.
    if (!mapped.isValid() || !m_category || mapped.row() >= rowCount() ||
        !m_category->runItemAt(mapped.row()))
        return -1;
    return mapped.row();
}

void RunItemListModel::activateItem(const QModelIndex &index)
{
    const int row = sourceRow(index);
    if (row < 0)
        return;
    // m_category is non-null here: sourceRow returns -1 for a detached model.
    emit runItemActivated(m_category->runItemAt(row));
}

void RunItemListModel::addRunItem(RunItem *runItem)
{
    if (!runItem || !m_category)
        return;
    const int n = rowCount();
    // New rows always go last: with 4 items, rows 4 to 4 are announced.
    beginInsertRows(QModelIndex(), n, n);
    m_category->addRunItem(runItem);
    endInsertRows();
    emit runItemAdded(runItem);
}

void RunItemListModel::insertRunItem(RunItem *runItem, int position)
{
    if (!runItem || !m_category)
        return;
    // The position is clamped to 0..rowCount: -3 becomes 0, and 99 with 4 items becomes 4, an
    // append.
    const int p = std::clamp(position, 0, rowCount());
    beginInsertRows(QModelIndex(), p, p);
    m_category->insertRunItem(runItem, p);
    endInsertRows();
    emit runItemAdded(runItem);
}

void RunItemListModel::removeRunItem(const QModelIndex &index)
{
    const int row = sourceRow(index);
    if (row < 0)
        return;
    // The pointer is taken before the removal, so it can still be announced and handed over
    // afterwards.
    RunItem *item = m_category->runItemAt(row);
    beginRemoveRows(QModelIndex(), row, row);
    m_category->removeRunItem(item);
    endRemoveRows();
    emit runItemRemoved(item);
    // Without a handler, `removed` deletes the item when this function returns, which is after
    // runItemRemoved has been emitted, so listeners can still read it during the signal.
    std::unique_ptr<RunItem> removed(item);
    if (m_removalHandler)
        m_removalHandler(std::move(removed));
}

void RunItemListModel::setRemovalHandler(RemovalHandler handler)
{
    m_removalHandler = std::move(handler);
}

void RunItemListModel::takeRunItem(RunItem *runItem)
{
    const QModelIndex index = indexOfRunItem(runItem);
    // indexOfRunItem is invalid for a null item or a detached model, so m_category is non-null
    // past this check; the caller keeps ownership of the taken item.
    if (!runItem || !index.isValid())
        return;
    beginRemoveRows(QModelIndex(), index.row(), index.row());
    m_category->removeRunItem(runItem);
    endRemoveRows();
}

QModelIndex RunItemListModel::indexOfRunItem(RunItem *runItem) const
{
    if (!runItem || !m_category)
        return QModelIndex();
    // An item that belongs to another category gives -1, and so an invalid index.
    const qsizetype row = m_category->runItems().indexOf(runItem);
    return row < 0 ? QModelIndex() : index(int(row), 0);
}

QStringList RunItemListModel::mimeTypes() const
{
    return RunItemMimePayload::mimeTypes();
}

Qt::DropActions RunItemListModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

QMimeData *RunItemListModel::mimeData(const QModelIndexList &indexes) const
{
    QList<RunItemMimePayload::Record> records;
    if (m_category) {
        for (const QModelIndex &index : indexes) {
            if (!index.isValid())
                continue;
            const RunItem *item = m_category->runItemAt(index.row());
            // An index whose row holds no item still gives a record, with run-item id 0.
            records.append({m_category->id(), item ? item->id() : 0, index.row()});
        }
    }
    auto *mime = new QMimeData;
    mime->setData(RunItemMimePayload::mimeType(), RunItemMimePayload::encode(records));
    // The origin mark goes beside the payload, so a drop into another running process is refused
    // there.
    mime->setData(RunItemMimePayload::originMimeType(), RunItemMimePayload::processOrigin());
    return mime;
}

bool RunItemListModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                    const QModelIndex &parent)
{
    if (!data || !data->hasFormat(RunItemMimePayload::mimeType()))
        return false;
    // Once the format is known, an ignore action is accepted without changing anything.
    if (action == Qt::IgnoreAction)
        return true;
    if (column > 0)
        return false;
    // Ids and rows of another running copy's catalogue would name unrelated items here.
    if (!RunItemMimePayload::comesFromThisProcess(data))
        return false;
    // A detached model takes the drop but does nothing with it.
    if (!m_category)
        return true;

    // A drop onto an item (overwrite mode) lands before it; a drop on empty space appends.
    int target = 0;
    // Target examples with 5 items: a drop onto row 2 gives 2, row -1 gives 5, and row 7 is held
    // to 5.
    if (parent.isValid())
        target = parent.row();
    else if (row < 0)
        target = rowCount();
    else
        target = std::min(row, rowCount());
    target = std::max(target, 0);

    const int targetCategoryId = m_category->id();
    const QList<RunItemMimePayload::Record> records =
        RunItemMimePayload::decode(data->data(RunItemMimePayload::mimeType()));
    for (const RunItemMimePayload::Record &record : records) {
        // A receiver of the signals below may delete the category; the QPointer then reads null
        // and the loop stops.
        if (!m_category)
            break;
        if (record.sourceCategoryId == targetCategoryId) {
            // The payload comes from outside the model: its row is checked, not trusted.
            if (record.sourceRow >= 0 && record.sourceRow < rowCount() && record.sourceRow != target &&
                action == Qt::MoveAction) {
                // With requests on, the target is held to the last row: with 5 items, target 5
                // asks for position 4.
                if (m_movesRequested)
                    emit runItemMoveRequested(m_category->runItemAt(record.sourceRow),
                                              std::min(target, rowCount() - 1));
                else
                    moveWithinCategory(record.sourceRow, target);
            }
            // The target advances for every same-category record, moved or not, so each record
            // takes the next slot.
            ++target;
        } else {
            // Items from other categories are not moved here: the receiver gets both ids and the
            // position within this category.
            emit runItemDroppedOnCategory(record.sourceCategoryId, record.runItemId, targetCategoryId,
                                          target);
        }
    }
    return true;
}

void RunItemListModel::moveRunItem(int from, int to)
{
    // Only `from` is range-checked here; `to` is just floored at 0, and moveWithinCategory caps it
    // at the last row.
    if (!m_category || from < 0 || from >= rowCount())
        return;
    moveWithinCategory(from, std::max(to, 0));
}

void RunItemListModel::refreshRunItem(RunItem *runItem, const QList<int> &roles)
{
    const QModelIndex index = indexOfRunItem(runItem);
    if (index.isValid())
        emit dataChanged(index, index, roles);
}

void RunItemListModel::moveWithinCategory(int from, int to)
{
    // The category puts the item at `to` of the list without it, so past the end means last.
    const int last = rowCount() - 1;
    const int finalRow = std::min(to, last);
    if (finalRow == from) {
        // The order stays; the category still renumbers and stores its positions.
        m_category->moveRunItem(from, finalRow);
        return;
    }
    // Qt counts the destination in the list before the move: moving down lands before row finalRow + 1.
    const int destination = finalRow > from ? finalRow + 1 : finalRow;
    // Example with 5 items: moving 1 to 3 gives destination 4, and moving 3 to 1 gives destination
    // 1.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), destination);
    m_category->moveRunItem(from, finalRow);
    endMoveRows();
}
