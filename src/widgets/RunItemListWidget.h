// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListView>
#include <QPoint>

// The icon grid of one category: 32 x 32 icons on a 36 x 36 grid (or on the larger cells that show
// names, see GridCell), wrapping left to right, without scroll bars, as high as its items need at its
// parent's width. It shows the category's filter proxy; every index it emits belongs to that proxy.
class RunItemListWidget : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunItemListWidget)

public:
    explicit RunItemListWidget(QWidget *parent);

    QSize sizeHint() const override;
    // The height of a grid that shows `count` items in a parent `width` pixels wide (see sizeHint), on
    // cells of the size `grid`.
    static int heightFor(int count, int width, QSize grid = QSize(36, 36));
    void setModel(QAbstractItemModel *model) override;

    // Whether the cells show each item's name under its icon; the cell size follows the grid's font.
    bool namesShown() const { return m_namesShown; }
    void setNamesShown(bool shown);

public slots:
    void updateSize();

signals:
    void rightClicked(const QModelIndex &index, RunItemListWidget *listview);
    void requestingDeleteRunItem(const QModelIndex &index, RunItemListWidget *listview);
    void resized(RunItemListWidget *widget, const QSize &size);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void scheduleRefit();
    void applyCellSize();

    // Viewport position of the last left press on an item; (0, 0) means no drag candidate.
    QPoint dragStartPosition;
    bool m_refitPending = false;
    bool m_namesShown = false;
};
