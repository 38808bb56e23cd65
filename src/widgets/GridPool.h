// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class CategoryItemModel;
class QAbstractItemView;
class QModelIndex;
class RunItemListModel;
class RunItemListWidget;

// The icon grids of the category tree. The grid of a category row is made when it is first needed and
// given back when it is far out of sight (GridVirtualizer), because a catalogue of thousands of items
// shows only a few categories at a time. A grid shows its row's run-item model through a filter proxy
// of its own that carries the row's pattern; it asks the run-item model to start an item
// (activateItem) or to delete one (the Delete key), and it refits when items come or go.
class GridPool : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridPool)

public:
    // A grid, once made, is opened as the persistent editor of its grid row in `view` (null: no view;
    // the grids are made only).
    explicit GridPool(QAbstractItemView *view, QObject *parent = nullptr);
    ~GridPool() override;

    void setModel(CategoryItemModel *model);
    CategoryItemModel *model() const;

    // The grid of the category at `row`, made and opened in the view if it does not exist yet (null for
    // a row out of range). Grids far out of sight are disposed of (never the one with the focus): hold
    // a grid only for the moment, or through a QPointer, and ask again. To show and focus the grid of a
    // row, expand the row and scroll to its grid row first (QTreeView::scrollTo), then take the grid.
    RunItemListWidget *gridAt(int row);
    // The grid of the category at `row`, made if need be but not opened: for the view's delegate, which
    // is opening it.
    RunItemListWidget *gridForEditor(int row);
    // The grid of the category at `row` if it exists now; never makes one.
    RunItemListWidget *existingGridAt(int row) const;
    // The grid row (the category's child row) of one of this pool's grids; invalid for any other widget.
    QModelIndex gridRowOf(const RunItemListWidget *grid) const;
    // Lets go of a grid, which is deleted later. The row keeps its items and its pattern; gridAt makes a
    // new grid when one is needed again. False for a widget that is not one of this pool's grids.
    bool dispose(RunItemListWidget *grid);

    // How many items the grid of the category at `row` shows, or would show; -1 for a row out of range.
    int visibleItemCount(int row) const;
    // Whether every grid, present or future, shows the items' names under their icons (larger cells).
    bool namesShown() const { return m_namesShown; }

public slots:
    void setNamesShown(bool shown);

signals:
    // An item of a grid was right-clicked; `index` belongs to the grid's filter proxy.
    void rightClicked(const QModelIndex &index, RunItemListWidget *grid);
    // Every grid row, with or without its grid, may need another height.
    void namesShownChanged(bool shown);

private:
    RunItemListWidget *makeGrid(int row);
    void applyFilterPatterns();
    // Grids of category rows that are being removed go with them.
    void releaseRows(const QModelIndex &parent, int first, int last);
    void release(const RunItemListModel *runItems, RunItemListWidget *grid);

    QPointer<QAbstractItemView> m_view;
    QPointer<CategoryItemModel> m_model;
    // Keyed by the row's run-item model, which stays with its category however the rows move.
    QHash<const RunItemListModel *, QPointer<RunItemListWidget>> m_grids;
    bool m_namesShown = false;
};
