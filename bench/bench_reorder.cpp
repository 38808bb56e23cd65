// SPDX-License-Identifier: GPL-3.0-or-later
// A reorder in a 100-item category, the way a drop of one icon onto another carries it out: the drag's
// payload dropped through the grid's filter proxy into RunItemListModel::dropMimeData, which moves the
// item (Category::moveRunItem) and has the store write the category's positions
// (DataManager::updateItemPositions) into a real catalogue in a temporary folder. Printed beside it: the
// same store write alone, and a move of an item to another 100-item category.
//
//   bench_reorder [RUNS]      (default 31 runs of each case; figures are medians in ms)
//
// The models sit in a real category tree with its icon grids, shown on the offscreen platform, so the
// views take their part of every move as they do in the program: "drop" is the drop itself, the
// catalogue written; "settled" adds the pending events and the grids' new layout after it.
#include "bench_common.h"
#include "catalogue_generator.h"
#include "models/CategoryItemModel.h"
#include "store/Category.h"
#include "store/DataManager.h"
#include "store/RunItem.h"
#include "widgets/GridPool.h"
#include "widgets/IconBoxTreeWidget.h"
#include "widgets/RunItemListWidget.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QMimeData>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using bench::drainEvents;
using bench::median;

constexpr int ItemsPerCategory = 100;

// Runs what a drop leaves pending; an icon view lays out from a timer, and asking it for an item's
// rectangle runs that layout at once.
double settle(const GridPool &grids)
{
    QElapsedTimer timer;
    timer.start();
    drainEvents();
    for (int row = 0; row < grids.model()->rowCount(); ++row) {
        auto *grid = grids.existingGridAt(row);
        if (grid && grid->model()->rowCount() > 0)
            grid->visualRect(grid->model()->index(0, 0));
    }
    return timer.nsecsElapsed() / 1e6;
}

// The grid of a category row and the proxy it shows.
QSortFilterProxyModel *gridModel(GridPool &grids, int row)
{
    RunItemListWidget *grid = grids.gridAt(row);
    return static_cast<QSortFilterProxyModel *>(grid->model());
}

// One drop of the item at row `from` of category row `source` onto the item at row `onto` of category
// row `target`, as the target grid hands it to its proxy; returns the time of the whole drop in ms.
double drop(GridPool &grids, int source, int from, int target, int onto)
{
    QSortFilterProxyModel *sourceProxy = gridModel(grids, source);
    QSortFilterProxyModel *targetProxy = gridModel(grids, target);
    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<QMimeData> payload(sourceProxy->mimeData({sourceProxy->index(from, 0)}));
    const bool accepted =
        targetProxy->dropMimeData(payload.get(), Qt::MoveAction, -1, -1, targetProxy->index(onto, 0));
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!accepted)
        std::fprintf(stderr, "bench_reorder: a drop was refused\n");
    return ms;
}

QStringList names(const Category *category)
{
    QStringList list;
    for (const RunItem *item : category->runItems())
        list << item->name();
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 31;

    QTemporaryDir folder;
    bench::GeneratedCatalogue generated;
    QString error;
    if (!folder.isValid() ||
        !bench::generateCatalogue(folder.path(), 2, ItemsPerCategory, false, &generated, &error)) {
        std::fprintf(stderr, "bench_reorder: no catalogue: %s\n", qPrintable(error));
        return 1;
    }
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());

    QStringList expectedFirst;
    QStringList expectedSecond;
    {
        DataManager store;
        IconBoxTreeWidget tree;
        auto *model = new CategoryItemModel;
        QObject::connect(model, &CategoryItemModel::runItemPositionChanged, &store,
                         &DataManager::updateItemPositions);
        QObject::connect(model, &CategoryItemModel::runItemMoved, &store,
                         &DataManager::updateRunItemCategory);
        tree.setModel(model);
        model->setCategories(store.loadCategories());
        tree.expandAll();
        tree.resize(400, 600);
        tree.show();
        drainEvents();
        std::printf("catalogue: %d categories x %d run items in %s\n", generated.categories, ItemsPerCategory,
                    qPrintable(folder.path()));

        Category *first = model->categories().at(0);
        Category *second = model->categories().at(1);
        const int last = ItemsPerCategory - 1;
        struct Case
        {
            const char *label;
            std::function<double()> run;
        };
        const QList<Case> cases = {
            {"reorder: first onto last", [&] { return drop(*tree.grids(), 0, 0, 0, last); }},
            {"reorder: last onto first", [&] { return drop(*tree.grids(), 0, last, 0, 0); }},
            {"reorder: 10 onto 90", [&] { return drop(*tree.grids(), 0, 10, 0, 90); }},
            {"store write alone (100 positions)",
             [&] {
                 QElapsedTimer timer;
                 timer.start();
                 store.updateItemPositions(first);
                 return timer.nsecsElapsed() / 1e6;
             }},
            {"move to the other category and back",
             [&] { return drop(*tree.grids(), 0, 50, 1, 50) + drop(*tree.grids(), 1, 50, 0, 50); }},
        };

        std::printf("\n%-38s %9s %9s %9s %11s\n", "case", "drop ms", "min ms", "max ms", "settled ms");
        for (const Case &c : cases) {
            QList<double> times;
            QList<double> settled;
            c.run(); // warm-up
            settle(*tree.grids());
            for (int r = 0; r < runs; ++r) {
                const double ms = c.run();
                times << ms;
                settled << ms + settle(*tree.grids());
            }
            std::printf("%-38s %9.2f %9.2f %9.2f %11.2f\n", c.label, median(times),
                        *std::min_element(times.begin(), times.end()),
                        *std::max_element(times.begin(), times.end()), median(settled));
        }
        expectedFirst = names(first);
        expectedSecond = names(second);
    }

    // What the views showed last is what the catalogue holds.
    bool same = false;
    {
        DataManager store;
        const QList<Category *> stored = store.loadCategories();
        same = stored.size() == 2 && names(stored.at(0)) == expectedFirst &&
               names(stored.at(1)) == expectedSecond;
        qDeleteAll(stored);
    }
    QDir::setCurrent(previous);
    std::printf("\nmedian of %d runs each; stored order matches the models: %s\n", runs, same ? "yes" : "NO");
    return same ? 0 : 1;
}
