// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>

class IconBoxTreeWidget;

// Keeps icon grids only where the category tree shows them. After every layout and every scroll it opens
// the grids of the grid rows that lie in the viewport or within half a viewport of it (making them
// through the tree's GridPool), so that a row scrolled into view is shown with its icons in the
// same frame, and it gives back the grids that are more than two viewports away or in closed
// categories, unless they hold the focus or a mouse button is down (a press, a drag), to the pool. The
// rows keep their heights either way: the tree's delegate measures a row without a grid from its count
// of matches.
class GridVirtualizer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridVirtualizer)

public:
    explicit GridVirtualizer(IconBoxTreeWidget *tree);

public slots:
    void sync();

private:
    // Category rows whose grid rows reach into [top, bottom) of the viewport's coordinates.
    QList<int> categoryRowsBetween(int top, int bottom) const;
    void openGridsNearView(int viewportHeight);
    void disposeFarGrids(int viewportHeight);

    IconBoxTreeWidget *m_tree;
    bool m_syncing = false;
    bool m_syncAgain = false;
};
