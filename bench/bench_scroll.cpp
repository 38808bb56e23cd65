// SPDX-License-Identifier: GPL-3.0-or-later
// Scrolling the tree of 50,000 run items in 500 open categories from top to bottom with the mouse
// wheel, one notch per frame: the time of each frame (the wheel event, the grids that come into
// sight made and laid out, one paint), and how many frames took longer than 16 ms.
//
//   bench_scroll [CATEGORIES ITEMS_PER_CATEGORY]      default: 500 100
#include "bench_tree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>

namespace {

double frame(bench::Tree &tree, int notches)
{
    QWidget *viewport = tree.tree.viewport();
    const QPointF position = QRectF(viewport->rect()).center();
    QElapsedTimer timer;
    timer.start();
    QWheelEvent wheel(position, viewport->mapToGlobal(position), QPoint(), QPoint(0, -120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    tree.settle();
    return timer.nsecsElapsed() / 1e6;
}

double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0
                            : values.at(std::min<qsizetype>(values.size() - 1, qsizetype(values.size() * p)));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int categories = argc > 2 ? QString::fromLocal8Bit(argv[1]).toInt() : 500;
    const int items = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100;

    bench::Tree tree(categories, items);
    if (!tree.show())
        std::fprintf(stderr, "bench_scroll: the tree was never exposed\n");
    QScrollBar *bar = tree.tree.verticalScrollBar();
    std::printf("%d categories x %d items, all open; content %d px high in a %d px viewport\n", categories,
                items, bar->maximum() + tree.tree.viewport()->height(), tree.tree.viewport()->height());

    for (const int notches : {1, 3}) {
        bar->setValue(0);
        tree.settle();
        QList<double> frames;
        int most = 0;
        while (bar->value() < bar->maximum() && frames.size() < 100000) {
            frames << frame(tree, notches);
            most = std::max(most, tree.grids());
        }
        const long long slow =
            std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > 16.0; });
        std::printf("\n%d wheel notch%s a frame: %lld frames\n", notches, notches == 1 ? "" : "es",
                    static_cast<long long>(frames.size()));
        std::printf("  frame ms: median %.2f, 95th percentile %.2f, 99th %.2f, worst %.2f\n",
                    percentile(frames, 0.5), percentile(frames, 0.95), percentile(frames, 0.99),
                    percentile(frames, 1.0));
        std::printf(
            "  frames longer than 16 ms: %lld; most grids at once: %d; grids not in place at the end: %d\n",
            slow, most, tree.misplacedGrids());
    }
    return 0;
}
