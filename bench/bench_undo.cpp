// SPDX-License-Identifier: GPL-3.0-or-later
// Undo of a category delete: a category of 1,000 run items with icons is deleted from the tree's
// context menu, brought back with Ctrl+Z's undo and deleted again with redo, in the program's real
// parts (the store on a catalogue in a temporary folder, the category model in a main window's tree,
// the undo history as the controller wires it), shown on the offscreen platform.
//
//   bench_undo [RUNS]      (default 15 runs of each step; figures are medians in ms)
//
// "step" is the call itself, the catalogue written; "settled" adds the pending events and the new
// grid's layout. Beside them: the same rows written by the store alone (restoreCategory and
// deleteCategory), without any model or view.
#include "bench_common.h"
#include "catalogue_generator.h"
#include "editing/Catalogue.h"
#include "editing/EditHistory.h"
#include "models/CategoryItemModel.h"
#include "store/Category.h"
#include "store/DataManager.h"
#include "store/RunItem.h"
#include "widgets/GridPool.h"
#include "widgets/IconBoxTreeWidget.h"
#include "widgets/MainWindow.h"
#include "widgets/RunItemListWidget.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using bench::drainEvents;
using bench::median;

constexpr int Categories = 3;
constexpr int ItemsPerCategory = 1000;
constexpr int DeletedRow = 1;

// Runs what a step leaves pending, and the layout of every grid (an icon view lays out from a timer;
// asking it for an item's rectangle runs that layout at once).
double settle(const GridPool &grids)
{
    QElapsedTimer timer;
    timer.start();
    drainEvents();
    for (int row = 0; row < grids.model()->rowCount(); ++row) {
        RunItemListWidget *grid = grids.existingGridAt(row); // only the grids the tree keeps
        if (grid && grid->model() && grid->model()->rowCount() > 0)
            grid->visualRect(grid->model()->index(grid->model()->rowCount() - 1, 0));
    }
    return timer.nsecsElapsed() / 1e6;
}

double timed(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return timer.nsecsElapsed() / 1e6;
}

QStringList describe(const QList<Category *> &categories)
{
    QStringList lines;
    for (const Category *category : categories) {
        lines << category->name();
        for (const RunItem *item : category->runItems())
            lines << item->name() + " " + QString::number(item->encodedIcon().size());
    }
    return lines;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 15;

    QTemporaryDir folder;
    bench::GeneratedCatalogue generated;
    QString error;
    if (!folder.isValid() ||
        !bench::generateCatalogue(folder.path(), Categories, ItemsPerCategory, false, &generated, &error)) {
        std::fprintf(stderr, "bench_undo: no catalogue: %s\n", qPrintable(error));
        return 1;
    }
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    std::printf("catalogue: %d categories x %d run items with icons in %s\n", generated.categories,
                ItemsPerCategory, qPrintable(folder.path()));

    QStringList shownAtEnd;
    bool allBack = true;
    {
        DataManager store;
        MainWindow window;
        IconBoxTreeWidget *tree = window.treeWidget();
        auto *model = new CategoryItemModel;
        tree->setModel(model);
        QObject::connect(tree, &IconBoxTreeWidget::deleteCategoryRequested, model,
                         &CategoryItemModel::deleteCategoryByIndex);
        QObject::connect(model, &CategoryItemModel::runItemMoved, &store,
                         &DataManager::updateRunItemCategory);
        QObject::connect(model, &CategoryItemModel::runItemPositionChanged, &store,
                         &DataManager::updateItemPositions);
        EditHistory history(Catalogue{&store, model, tree}, &window);
        model->setCategoryRemovalHandler(
            [&history](std::unique_ptr<Category> category) { history.categoryRemoved(std::move(category)); });
        model->setCategories(store.loadCategories());
        tree->expandAll();
        window.resize(400, 700);
        window.show();
        // Every icon of the category is shown once, as the user scrolled past them, so that the records
        // hold their pictures as well as their bytes.
        for (const Category *category : model->categories())
            for (const RunItem *item : category->runItems())
                item->icon();
        settle(*tree->grids());
        const QStringList shownAtStart = describe(model->categories());

        QList<double> deletes, undos, redos, deletesSettled, undosSettled, redosSettled;
        const auto deleteRow = [&] { emit tree->deleteCategoryRequested(model->index(DeletedRow, 0)); };
        for (int r = 0; r <= runs; ++r) {
            const double deleted = timed(deleteRow);
            const double deletedSettled = deleted + settle(*tree->grids());
            const double undone = timed([&] { history.undo(); });
            const double undoneSettled = undone + settle(*tree->grids());
            allBack = allBack && describe(model->categories()) == shownAtStart;
            const double redone = timed([&] { history.redo(); });
            const double redoneSettled = redone + settle(*tree->grids());
            history.undo();
            settle(*tree->grids());
            if (r == 0)
                continue; // warm-up
            deletes << deleted;
            deletesSettled << deletedSettled;
            undos << undone;
            undosSettled << undoneSettled;
            redos << redone;
            redosSettled << redoneSettled;
        }

        // The store alone, on a copy of a category of the same size and icons.
        QList<double> restores, storeDeletes;
        {
            Category copy;
            copy.setName("copy");
            copy.setPosition(Categories);
            const Category *source = model->categories().first();
            for (const RunItem *item : source->runItems()) {
                auto *clone = new RunItem;
                clone->setName(item->name());
                clone->setFilePath(item->filePath());
                clone->setArguments(item->arguments());
                clone->setWorkingDirectory(item->workingDirectory());
                clone->setIconPath(item->iconPath());
                clone->setEncodedIcon(item->encodedIcon());
                clone->setPosition(item->position());
                copy.addRunItem(clone);
            }
            store.restoreCategory(&copy);
            store.deleteCategory(&copy);
            for (int r = 0; r < runs; ++r) {
                restores << timed([&] { store.restoreCategory(&copy); });
                storeDeletes << timed([&] { store.deleteCategory(&copy); });
            }
        }
        shownAtEnd = describe(model->categories());
        allBack = allBack && shownAtEnd == shownAtStart;

        std::printf("\n%-44s %9s %9s %9s %11s\n", "step", "step ms", "min ms", "max ms", "settled ms");
        const auto line = [](const char *label, const QList<double> &times, const QList<double> &settled) {
            std::printf("%-44s %9.1f %9.1f %9.1f %11s\n", label, median(times),
                        *std::min_element(times.begin(), times.end()),
                        *std::max_element(times.begin(), times.end()),
                        settled.isEmpty() ? "-" : qPrintable(QString::number(median(settled), 'f', 1)));
        };
        line("delete the category (context menu)", deletes, deletesSettled);
        line("undo: the category comes back", undos, undosSettled);
        line("redo: deleted again", redos, redosSettled);
        line("store alone: restoreCategory (1,000 rows)", restores, {});
        line("store alone: deleteCategory", storeDeletes, {});
    }

    // What the window showed last is what the next start reads.
    bool same = false;
    {
        DataManager store;
        const QList<Category *> stored = store.loadCategories();
        same = describe(stored) == shownAtEnd;
        qDeleteAll(stored);
    }
    QDir::setCurrent(previous);
    std::printf(
        "\nmedian of %d runs each; every undo showed the catalogue as before: %s; stored order matches "
        "the window: %s\n",
        runs, allBack ? "yes" : "NO", same ? "yes" : "NO");
    return allBack && same ? 0 : 1;
}
