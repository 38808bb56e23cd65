// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a catalogue for end-to-end tests with the benchmark's generator (named categories, run items
// with distinct icons), so that the tests have one also in builds without the benchmarks.
//
//   make_catalogue <folder> <categories> <itemsPerCategory>

#include "../../bench/catalogue_generator.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool categoriesOk = false;
    bool itemsOk = false;
    const int categories = args.value(2).toInt(&categoriesOk);
    const int items = args.value(3).toInt(&itemsOk);
    if (args.size() != 4 || !categoriesOk || !itemsOk) {
        std::fprintf(stderr, "usage: make_catalogue <folder> <categories> <itemsPerCategory>\n");
        return 2;
    }
    bench::GeneratedCatalogue result;
    QString error;
    if (!bench::generateCatalogue(args.at(1), categories, items, false, &result, &error)) {
        std::fprintf(stderr, "make_catalogue: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
