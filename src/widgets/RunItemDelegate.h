// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

class CategoryItemModel;
class GridPool;
class RunItemListWidget;

// The category tree's delegate: hands out each category's icon grid (from the grid pool) as the
// persistent editor of the category's child row and tells the tree whenever that grid's height may
// have changed. A grid row
// whose grid does not exist (yet) is as high as its grid would be, so that the tree can lay out and
// scroll the whole catalogue while only the grids in sight exist.
class RunItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunItemDelegate)

public:
    RunItemDelegate(GridPool *grids, QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    // A grid the tree lets go of while its row lives on returns to the pool, which deletes it; the row
    // gets a new grid when it is shown again.
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The viewport width that rows without a grid were last measured against (-1: none yet). When the
    // viewport's width has changed since, the tree must lay out again for those rows to follow.
    int measuredWidth() const { return m_measuredWidth; }

public slots:
    void updateSize(RunItemListWidget *widget, const QSize &size);

protected:
    // A grid is a view that lives in its row, not an editor being edited: keys and focus changes stay
    // with it (see the definition).
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void relay(const QModelIndex &index);
    void relayDeferred();
    void relayAllRows();
    void relayRowWithoutGrid(const QModelIndex &gridRow);
    const CategoryItemModel *model() const;

    GridPool *m_grids;
    // Qt 6.4's views lay out every row at once for each sizeHintChanged. When many grids change in one
    // pass of the event loop (a new filter, a resized window), the first change is relayed at once and
    // the rest of that pass collapses into one relay at its end.
    bool m_relayedThisPass = false;
    QPersistentModelIndex m_deferred;
    mutable int m_measuredWidth = -1;
    // A category row's size hint depends only on its name and the view's font and style, yet the tree
    // asks every row for it on each layout: 500 category rows made it a quarter of a filter keystroke.
    mutable QHash<QString, QSize> m_categoryHints;
    mutable QString m_categoryHintsKey;
};
