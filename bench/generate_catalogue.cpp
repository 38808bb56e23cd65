// SPDX-License-Identifier: GPL-3.0-or-later
// generate_catalogue <folder> <categories> <itemsPerCategory> [--per-item] [--open]
//
// Writes a new Pexo.sqlite into <folder> through DataManager: named categories, run items with
// realistic names and paths and a distinct 32 x 32 PNG icon each. By default each category's items are
// stored together in one transaction (as a drop of many files); --per-item stores every item in its own
// transaction (as single drops), which is much slower with a synced log. --open also writes a
// config.ini in which every category is open, as the program saves it.

#include "catalogue_generator.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSettings>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool perItem = args.removeAll("--per-item") > 0;
    const bool open = args.removeAll("--open") > 0;
    bool categoriesOk = false;
    bool itemsOk = false;
    const int categories = args.value(2).toInt(&categoriesOk);
    const int itemsPerCategory = args.value(3).toInt(&itemsOk);
    if (args.size() != 4 || !categoriesOk || !itemsOk || categories < 0 || itemsPerCategory < 0) {
        std::fprintf(
            stderr,
            "usage: generate_catalogue <folder> <categories> <itemsPerCategory> [--per-item] [--open]\n");
        return 2;
    }

    QElapsedTimer timer;
    timer.start();
    bench::GeneratedCatalogue result;
    QString error;
    if (!bench::generateCatalogue(args.at(1), categories, itemsPerCategory, perItem, &result, &error)) {
        std::fprintf(stderr, "generate_catalogue: %s\n", qPrintable(error));
        return 1;
    }
    if (open) {
        // Category ids count from 1 in a new catalogue.
        QSettings settings(QDir(args.at(1)).filePath("config.ini"), QSettings::IniFormat);
        settings.beginWriteArray("categories", result.categories);
        for (int i = 0; i < result.categories; ++i) {
            settings.setArrayIndex(i);
            settings.setValue("id", i + 1);
            settings.setValue("isExpanded", true);
        }
        settings.endArray();
    }
    std::printf("wrote %d categories and %d run items to %s in %lld ms\n", result.categories, result.items,
                qPrintable(QDir(args.at(1)).absoluteFilePath("Pexo.sqlite")), timer.elapsed());
    return 0;
}
