// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Category.h"

#include <QAbstractListModel>
#include <QPointer>
#include <functional>
#include <memory>

class RunItem;

// The run items of one category as a flat list: row r is element r of the category's own list. The
// category's icon grid shows it through a filter proxy; every slot that receives an index accepts both
// the proxy's indexes and this model's own.
class RunItemListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunItemListModel)

public:
    RunItemListModel(Category *category, QObject *parent);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    Category *category() const { return m_category; }
    // Lets go of the category, which is about to be deleted: the model is empty from then on and never
    // reads the category again.
    void detachCategory();

    void insertRunItem(RunItem *runItem, int position);
    // Moves the item at `from` to `to` (past the end: last), as a drop inside the category does.
    void moveRunItem(int from, int to);
    // Tells the views that an item changed (`roles`: what changed; empty: anything).
    void refreshRunItem(RunItem *runItem, const QList<int> &roles = {});
    // With requests on, a drop that reorders the category does not move the item itself but asks for
    // it with runItemMoveRequested, so that the move can be carried out as an undoable change.
    void setMovesRequested(bool requested) { m_movesRequested = requested; }
    // Takes the item out of the model and the category without any signal and without deleting it.
    void takeRunItem(RunItem *runItem);
    QModelIndex indexOfRunItem(RunItem *runItem) const;
    // Who takes over an item that removeRunItem took out of the category; without one it is deleted.
    using RemovalHandler = std::function<void(std::unique_ptr<RunItem>)>;
    void setRemovalHandler(RemovalHandler handler);

public slots:
    // The one way the views ask for an item to be started: announced with runItemActivated, whose
    // receiver starts it and refreshes its looks (refreshRunItem).
    void activateItem(const QModelIndex &index);
    void addRunItem(RunItem *runItem);
    void removeRunItem(const QModelIndex &index);

signals:
    void runItemDroppedOnCategory(int sourceCategoryId, int runItemId, int targetCategoryId,
                                  int targetPosition);
    void runItemAdded(RunItem *runItem);
    // removeRunItem took the item out; the removal handler takes it over once this is heard (not owned).
    void runItemRemoved(RunItem *runItem);
    void runItemMoveRequested(RunItem *runItem, int position);
    // Not owned: the item stays in the category.
    void runItemActivated(RunItem *runItem);

private:
    // This model's row for an index of this model or of a proxy (chain) over it; -1 when it names no item.
    int sourceRow(const QModelIndex &index) const;
    void moveWithinCategory(int from, int to);

    QPointer<Category> m_category;
    RemovalHandler m_removalHandler;
    bool m_movesRequested = false;
};
