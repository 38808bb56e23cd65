// SPDX-License-Identifier: GPL-3.0-or-later
// One keystroke in the filter field, with 10,000 run items in 100 categories and with 50,000 in 500,
// every category open in a 400 x 600 tree as the program builds it: the time from a new pattern to the
// tree re-laid out and painted with every grid in sight re-filtered, beside the time of matching the
// pattern against all names alone.
//
//   bench_filter [--repeats N] [CATEGORIESxITEMS]...      default: 7 repeats, 100x100 500x100
#include "bench_common.h"
#include "bench_tree.h"
#include "models/WildcardMatcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace {

using bench::median;

struct Timing
{
    double filterMs = 0; // the new pattern reaches the model: counts, proxies, the tree's layout
    double settleMs = 0; // events, the grids' layouts, one paint of the tree
    double totalMs() const { return filterMs + settleMs; }
};

Timing keystroke(bench::Tree &tree, const QString &pattern)
{
    Timing timing;
    QElapsedTimer timer;
    timer.start();
    tree.tree.updateFilter(pattern);
    timing.filterMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    tree.settle();
    timing.settleMs = timer.nsecsElapsed() / 1e6;
    return timing;
}

double matchOnly(const QStringList &names, const QString &pattern)
{
    QElapsedTimer timer;
    timer.start();
    const WildcardMatcher matcher(pattern);
    int matches = 0;
    for (const QString &name : names)
        matches += matcher.matches(name) ? 1 : 0;
    const double ms = timer.nsecsElapsed() / 1e6;
    if (matches < 0)
        std::puts("");
    return ms;
}

void run(int categories, int itemsPerCategory, int repeats)
{
    QElapsedTimer setup;
    setup.start();
    bench::Tree tree(categories, itemsPerCategory);
    if (!tree.show())
        std::fprintf(stderr, "bench_filter: the tree was never exposed\n");
    std::printf("\n%d categories x %d items, all open, shown in %.1f ms; %d grids exist\n", categories,
                itemsPerCategory, setup.nsecsElapsed() / 1e6, tree.grids());
    QStringList names;
    for (const Category *category : tree.model->categories())
        for (const RunItem *item : category->runItems())
            names << item->name();

    // Typing "calc" letter by letter, then clearing the field; patterns that keep thousands of icons
    // in sight; one with a set, which goes through the regular expression.
    const QStringList keystrokes{"c", "ca", "cal", "calc", "", "e", "*o*r", "[ft]i", ""};
    std::printf("%-8s %10s %10s %10s %12s %8s %6s\n", "pattern", "filter ms", "settle ms", "total ms",
                "match-only ms", "shown", "grids");
    QList<double> totals;
    int misplaced = 0;
    for (const QString &pattern : keystrokes) {
        QList<double> filter, settle, total, match;
        for (int r = 0; r < repeats; ++r) {
            // Alternate with another pattern so that every measured run really changes the grids.
            keystroke(tree, QStringLiteral("zzz"));
            const Timing t = keystroke(tree, pattern);
            filter << t.filterMs;
            settle << t.settleMs;
            total << t.totalMs();
            misplaced += tree.misplacedGrids();
            match << matchOnly(names, pattern);
        }
        totals << median(total);
        int shown = 0;
        for (int row = 0; row < tree.model->rowCount(); ++row)
            shown += tree.model->visibleItemCount(row);
        std::printf(
            "%-8s %10.2f %10.2f %10.2f %12.2f %8d %6d\n",
            qPrintable(pattern.isEmpty() ? QStringLiteral("(empty)") : QStringLiteral("\"%1\"").arg(pattern)),
            median(filter), median(settle), median(total), median(match), shown, tree.grids());
    }
    std::printf("median of %d runs each; worst pattern %.2f ms\n", repeats,
                *std::max_element(totals.begin(), totals.end()));
    std::printf("grids not fitted to their items or not in their tree rows after a keystroke: %d\n",
                misplaced);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<QPair<int, int>> sizes;
    int repeats = 7;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--repeats" && i + 1 < argc) {
            repeats = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
            continue;
        }
        const QStringList parts = QString::fromLocal8Bit(argv[i]).split(u'x');
        if (parts.size() == 2)
            sizes.append({parts.at(0).toInt(), parts.at(1).toInt()});
    }
    if (sizes.isEmpty())
        sizes = {{100, 100}, {500, 100}};
    std::printf("one filter keystroke; goals: 8 ms with 10,000 items, 16 ms with 50,000\n");
    for (const auto &size : sizes)
        run(size.first, size.second, repeats);
    return 0;
}
