// SPDX-License-Identifier: GPL-3.0-or-later
// Time to read one icon of each kind of source, and to list a library of 200 icon groups the way the
// icon picker does (iconCount, then every icon). Prints a table; the figures are medians.
//
//   bench_icons [fixture folder]     (default: tests/data/icons of the source tree)
#include "icons/IconReader.h"
#include "icons/extractIcon.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QIcon>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Calls work runs times, timing each call in microseconds, then sorts and returns the element at
// index size/2. With an even count that is the upper of the two middle values. For example, 300
// runs pick index 150. runs must be at least 1, or at() has no element to return.
double medianMicroseconds(int runs, const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.append(timer.nsecsElapsed() / 1000.0);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    // Set unconditionally, so the offscreen platform is used even when QT_QPA_PLATFORM is already
    // set. The GUI application object is there for image decoding and QIcon themes.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The default folder is found from the executable's directory, three levels up, then
    // tests/data/icons.
    const QString dir =
        argc > 1 ? QString::fromLocal8Bit(argv[1])
                 : QDir(QCoreApplication::applicationDirPath()).filePath("../../../tests/data/icons");
    // Only many.dll is checked here. Every other fixture is checked through its first extraction
    // in the loop below.
    if (!QFile::exists(dir + "/many.dll")) {
        std::fprintf(stderr, "bench_icons: no fixtures in %s\n", qPrintable(dir));
        return 1;
    }
    // The search path and theme name are what let the "pexo-test-icon" case resolve from the
    // fixture folder rather than a system theme.
    QIcon::setThemeSearchPaths({dir + "/theme"});
    QIcon::setThemeName("pexo-test");

    struct Case
    {
        const char *kind;
        QString path;
        int index;
    };
    const QList<Case> cases{
        {"ico (4 sizes, bitmaps)", dir + "/sizes.ico", 0},
        {"ico (PNG entry)", dir + "/vista.ico", 0},
        {"png 48x24", dir + "/image.png", 0},
        {"svg", dir + "/image.svg", 0},
        {"pe 64-bit dll", dir + "/lib64.dll", 0},
        {"pe 32-bit exe", dir + "/app32.exe", 1},
        {"theme name", "pexo-test-icon", 0},
    };

    std::printf("%-34s %12s\n", "source", "median us");
    for (const Case &c : cases) {
        // The first extraction is both a check and a warm-up. A null icon ends the run with status
        // 1 before any case is timed.
        if (extractIcon(c.path, c.index).isNull()) {
            std::fprintf(stderr, "bench_icons: no icon from %s\n", qPrintable(c.path));
            return 1;
        }
        const double us = medianMicroseconds(300, [&] { extractIcon(c.path, c.index); });
        std::printf("%-34s %12.1f\n", c.kind, us);
    }

    const QString many = dir + "/many.dll";
    // This repeats the icon picker's pattern: one iconCount, then one extractIcon per index, each
    // call naming the file again. oneReader times one IconReader reading every index, so the gap
    // between the two figures is the cost of reopening the source on each call.
    const double picker = medianMicroseconds(21, [&] {
        const int count = iconCount(many);
        for (int i = 0; i < count; ++i)
            extractIcon(many, i);
    });
    const double oneReader = medianMicroseconds(21, [&] {
        const std::unique_ptr<IconReader> reader = IconReader::open(many);
        for (int i = 0; i < reader->count(); ++i)
            reader->read(i);
    });
    // This uses more runs than the full listings because a single count is much shorter.
    const double countOnly = medianMicroseconds(101, [&] { iconCount(many); });
    std::printf("%-34s %12.1f\n", "pe 200 groups: iconCount", countOnly);
    std::printf("%-34s %12.1f\n", "pe 200 groups: count + 200 icons", picker);
    std::printf("%-34s %12.1f\n", "  (one reader for all 200)", oneReader);
    return 0;
}
