// One keystroke in the filter field with 10,000 run items in 100 categories: the time from a new
// pattern to every grid re-filtered and re-laid out in a real tree of grids, printed beside the time
// of matching the same pattern against the 10,000 names alone.
#include "models/CategoryItemModel.h"
#include "models/RunItemDelegate.h"
#include "models/WildcardFilterProxyModel.h"
#include "store/Category.h"
#include "store/RunItem.h"
#include "widgets/RunItemListWidget.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPixmap>
#include <QRegularExpression>
#include <QTreeView>
#include <QWindow>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int Categories = 100;
constexpr int ItemsPerCategory = 100;

const char *const Words[] = {"Calculator", "Notepad",  "Terminal", "Paint",   "Mail",    "Browser", "Editor",
                             "Player",     "Viewer",   "Archive",  "Monitor", "Console", "Office",  "Studio",
                             "Manager",    "Settings", "Clock",    "Camera",  "Scanner", "Backup"};

QList<Category *> makeCatalogue(const QPixmap &icon)
{
    QList<Category *> categories;
    int id = 1;
    for (int c = 0; c < Categories; ++c) {
        auto *category = new Category;
        category->setId(c + 1);
        category->setName(QStringLiteral("Category %1").arg(c + 1));
        for (int i = 0; i < ItemsPerCategory; ++i) {
            auto *item = new RunItem;
            item->setId(id);
            item->setPosition(i);
            item->setName(QStringLiteral("%1 %2").arg(QLatin1String(Words[(id * 7 + c) % 20])).arg(id));
            item->setIcon(icon);
            category->addRunItem(item);
            ++id;
        }
        categories << category;
    }
    return categories;
}

// Runs every pending event and timer that is due, until nothing is left.
void drainEvents()
{
    QCoreApplication::sendPostedEvents();
    while (QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents))
        QCoreApplication::sendPostedEvents();
}

// The icon views lay out from timers (a resize waits 100 ms); asking a view for an item's rectangle
// runs a pending layout at once. The tree's own layout places the grids (its editors) again.
void forceLayouts(QTreeView &tree, const CategoryItemModel &model)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        auto *grid = static_cast<RunItemListWidget *>(model.widgetAt(row));
        if (grid->model()->rowCount() > 0)
            grid->visualRect(grid->model()->index(0, 0));
    }
    tree.visualRect(model.index(0, 0));
}

struct Timing
{
    double filterMs = 0; // the emit: every proxy re-filtered
    double settleMs = 0; // events, re-fits, tree layout, grid layouts, one paint of the window
    double totalMs() const { return filterMs + settleMs; }
};

Timing keystroke(QTreeView &tree, CategoryItemModel &model, const QString &pattern)
{
    Timing timing;
    QElapsedTimer timer;
    timer.start();
    emit model.filterChanged(pattern);
    timing.filterMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    for (int round = 0; round < 3; ++round) {
        drainEvents();
        forceLayouts(tree, model);
    }
    tree.repaint();
    drainEvents();
    timing.settleMs = timer.nsecsElapsed() / 1e6;
    return timing;
}

double matchOnly(const QStringList &names, const QString &pattern)
{
    QElapsedTimer timer;
    timer.start();
    const QRegularExpression rx(WildcardFilterProxyModel::wildcardToRegularExpression(pattern),
                                QRegularExpression::CaseInsensitiveOption |
                                    QRegularExpression::DotMatchesEverythingOption);
    int matches = 0;
    for (const QString &name : names)
        matches += rx.match(name).hasMatch() ? 1 : 0;
    const double ms = timer.nsecsElapsed() / 1e6;
    if (matches < 0)
        std::puts("");
    return ms;
}

// After a keystroke has settled: every grid is as high as its items need and sits in its tree row.
int misplacedGrids(QTreeView &tree, const CategoryItemModel &model)
{
    int misplaced = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        auto *grid = static_cast<RunItemListWidget *>(model.widgetAt(row));
        const QRect cell = tree.visualRect(model.indexOfWidget(grid));
        if (grid->height() != grid->sizeHint().height() || grid->geometry() != cell)
            ++misplaced;
    }
    return misplaced;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QPixmap icon(32, 32);
    icon.fill(Qt::darkCyan);
    const QList<Category *> catalogue = makeCatalogue(icon);
    QStringList names;
    for (const Category *category : catalogue)
        for (const RunItem *item : category->runItems())
            names << item->name();

    QTreeView tree;
    tree.header()->hide();
    tree.setIndentation(0);
    tree.setRootIsDecorated(false);
    tree.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto *model = new CategoryItemModel(&tree);
    QObject::connect(
        model, &CategoryItemModel::categoryAdded, &tree,
        [&tree](RunItemListWidget *, const QModelIndex &index) { tree.openPersistentEditor(index); });
    tree.setModel(model);
    tree.setItemDelegate(new RunItemDelegate(model, &tree));
    QElapsedTimer setup;
    setup.start();
    model->setCategories(catalogue);
    tree.expandAll();
    tree.resize(400, 600);
    tree.show();
    QElapsedTimer exposure;
    exposure.start();
    while (!(tree.windowHandle() && tree.windowHandle()->isExposed()) && exposure.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    drainEvents();
    forceLayouts(tree, *model);
    drainEvents();
    std::printf("setup: %d categories x %d items shown in %.1f ms\n", Categories, ItemsPerCategory,
                setup.nsecsElapsed() / 1e6);

    // Typing "calc" letter by letter, then clearing the field, several times over.
    const QStringList keystrokes{"c", "ca", "cal", "calc", "", "*o*r", ""};
    const int repeats = 7;
    std::printf("\n%-8s %10s %10s %10s %12s %8s\n", "pattern", "filter ms", "settle ms", "total ms",
                "match-only ms", "shown");
    QList<double> totals;
    int misplaced = 0;
    for (const QString &pattern : keystrokes) {
        QList<double> filter, settle, total, match;
        for (int r = 0; r < repeats; ++r) {
            // Alternate with another pattern so that every measured run really changes the grids.
            keystroke(tree, *model, QStringLiteral("zzz"));
            const Timing t = keystroke(tree, *model, pattern);
            filter << t.filterMs;
            settle << t.settleMs;
            total << t.totalMs();
            misplaced += misplacedGrids(tree, *model);
            match << matchOnly(names, pattern);
        }
        totals << median(total);
        int shown = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            shown += static_cast<RunItemListWidget *>(model->widgetAt(row))->model()->rowCount();
        std::printf(
            "%-8s %10.2f %10.2f %10.2f %12.2f %8d\n",
            qPrintable(pattern.isEmpty() ? QStringLiteral("(empty)") : QStringLiteral("\"%1\"").arg(pattern)),
            median(filter), median(settle), median(total), median(match), shown);
    }
    std::printf("\nmedian of %d runs each; goal: one keystroke within 16 ms; worst pattern %.2f ms\n",
                repeats, *std::max_element(totals.begin(), totals.end()));
    std::printf("grids not fitted to their items or not in their tree rows after a keystroke: %d\n",
                misplaced);
    return 0;
}
