// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPersistentModelIndex>
#include <QTreeView>
#include <functional>
#include <memory>

class GridPool;
class GridVirtualizer;
class FilterPresentation;
class QMimeData;
class RunItem;
class RunItemListWidget;

// The category tree: one row per category that opens and closes on a click, with the category's icon
// grid (from its grid pool) hosted as the persistent editor of the row beneath it. Files dropped onto a
// grid become new run items, handed to the drop handler; right-clicks on icons and the category
// context menu are passed on as requests. Without any category it explains how to start, and files
// dropped anywhere on it start a first category.
class IconBoxTreeWidget : public QTreeView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconBoxTreeWidget)

public:
    explicit IconBoxTreeWidget(QWidget *parent = nullptr);

    // Takes ownership of the model and installs the grid delegate and the filter relay.
    void setModel(QAbstractItemModel *model) override;

    // Whether the user has the category open; while a filter opens and hides categories of its own
    // accord, the state the user gave it before.
    bool isExpandedByUser(const QModelIndex &categoryIndex) const;

    // The icon grids of the categories.
    GridPool *grids() const { return m_gridPool; }

    // Who takes over the new item made from a dropped file, for the category with the given id. Without
    // a handler the item is discarded.
    using DropHandler = std::function<void(std::unique_ptr<RunItem> runItem, int categoryId)>;
    void setDropHandler(DropHandler handler);
    // Hands a new item over as a drop on the category's grid does.
    void handOverDroppedItem(std::unique_ptr<RunItem> runItem, int categoryId);

public slots:
    void updateFilter(const QString &pattern);
    void setNamesShown(bool shown);

signals:
    void deleteCategoryRequested(const QModelIndex &index);
    void renameCategoryRequested(const QModelIndex &index);
    // The category of `index` is to take row `row` (a row of the list as it is now).
    void moveCategoryRequested(const QModelIndex &index, int row);
    void rightClickedRunItem(int categoryId, int runItemIndex);
    void filterChanged(const QString &pattern);
    // Files were dropped while there is no category at all: the receiver is asked to add one with
    // this name at once; the dropped files then go to it.
    void firstCategoryRequested(const QString &name);

protected:
    // Every layout may bring other grid rows into sight (see GridVirtualizer).
    void updateGeometries() override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void deleteCategory();
    void renameCategory();
    void moveCategoryUp();
    void moveCategoryDown();
    void rightClickedOn(const QModelIndex &index, RunItemListWidget *listView);
    void showContextMenu(const QPoint &position);

private:
    QModelIndex categoryRowAt(const QPoint &position) const;
    QModelIndex categoryOfGridRowAt(const QPoint &position) const;
    static bool carriesUrls(const QMimeData *data);
    bool carriesDraggedCategory(const QMimeData *data) const;
    // The row that the dragged category takes when dropped at `position` (it takes the place of the
    // category under the pointer, whose header or grid it is over), and where to draw the line that
    // shows it; -1 when there is none.
    int categoryDropRow(const QPoint &position, int *lineY) const;
    void setCategoryDropLine(int y);
    bool hasNoCategory() const;
    void dropIntoFirstCategory(const QList<QUrl> &urls);

    // Persistent, so that a category row removed while the menu is open is never acted on.
    QPersistentModelIndex contextIndex;
    // The category row being dragged: only a drag that this view started can reorder the categories.
    QPersistentModelIndex m_draggedCategory;
    int m_categoryDropLine = -1;

    DropHandler m_dropHandler;

    friend class GridVirtualizer;
    GridPool *m_gridPool;
    GridVirtualizer *m_virtualizer;
    FilterPresentation *m_filterPresentation;
};
