// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The category tree as the program builds it (IconBoxTreeWidget over a CategoryItemModel, its grid
// pool making the grids that the tree shows), filled with a generated catalogue held in memory, for the
// filter and scroll benchmarks. Icons are PNG bytes, decoded when first painted, as after a load.

#include "bench_common.h"
#include "catalogue_generator.h"
#include "models/CategoryItemModel.h"
#include "widgets/GridPool.h"
#include "widgets/IconBoxTreeWidget.h"
#include "widgets/RunItemListWidget.h"

#include <QAbstractEventDispatcher>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>

namespace bench {

// A few dozen distinct icons, shared by all items as encoded bytes: each item still decodes its own.
inline QByteArray encodedIcon(int number)
{
    static QList<QByteArray> icons;
    if (icons.isEmpty()) {
        for (int i = 0; i < 40; ++i) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            drawIcon(i).save(&buffer, "PNG");
            icons << bytes;
        }
    }
    return icons.at(number % icons.size());
}

inline QList<Category *> catalogueInMemory(int categoryCount, int itemsPerCategory)
{
    QList<Category *> categories;
    int number = 0;
    for (int c = 0; c < categoryCount; ++c) {
        auto *category = new Category;
        category->setId(c + 1);
        category->setPosition(c);
        category->setName(QString("%1 %2").arg(categoryNames().at(c % categoryNames().size())).arg(c));
        for (int i = 0; i < itemsPerCategory; ++i, ++number) {
            auto *item = new RunItem;
            item->setId(number + 1);
            item->setCategoryId(c + 1);
            item->setPosition(i);
            item->setName(
                QString("%1 %2").arg(applicationNames().at(number % applicationNames().size())).arg(number));
            item->setFilePath(QString("/usr/bin/app-%1").arg(number));
            item->setEncodedIcon(encodedIcon(number));
            category->addRunItem(item);
        }
        categories << category;
    }
    return categories;
}

struct Tree
{
    Tree(int categoryCount, int itemsPerCategory)
    {
        tree.resize(400, 600);
        tree.setModel(model);
        model->setCategories(catalogueInMemory(categoryCount, itemsPerCategory));
        tree.expandAll();
    }

    bool show()
    {
        tree.show();
        QElapsedTimer exposure;
        exposure.start();
        while (!(tree.windowHandle() && tree.windowHandle()->isExposed()) && exposure.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        settle();
        return tree.windowHandle() && tree.windowHandle()->isExposed();
    }

    // Everything the last change set off: events, the grids' delayed layouts (asking a grid for an
    // item's rectangle runs a pending one), and one paint of the tree with its grids.
    void settle()
    {
        drainEvents();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (RunItemListWidget *grid = tree.grids()->existingGridAt(row);
                grid && grid->model()->rowCount() > 0)
                grid->visualRect(grid->model()->index(0, 0));
        }
        tree.viewport()->repaint();
        drainEvents();
    }

    int grids() const
    {
        int count = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            count += tree.grids()->existingGridAt(row) ? 1 : 0;
        return count;
    }

    // Grids that are not as high as their items need or not in their tree rows.
    int misplacedGrids()
    {
        int misplaced = 0;
        for (int row = 0; row < model->rowCount(); ++row) {
            RunItemListWidget *grid = tree.grids()->existingGridAt(row);
            if (!grid || !grid->isVisible())
                continue;
            const QRect cell = tree.visualRect(tree.grids()->gridRowOf(grid));
            if (grid->height() != grid->sizeHint().height() || grid->geometry() != cell)
                ++misplaced;
        }
        return misplaced;
    }

    IconBoxTreeWidget tree;
    CategoryItemModel *model = new CategoryItemModel;
};

} // namespace bench
