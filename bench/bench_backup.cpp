// SPDX-License-Identifier: GPL-3.0-or-later
// bench_backup [folder] [--runs N]
//
// The start-up backup of the catalogue against the store's own part of a start, side by side in each
// round on the same file: opening the catalogue (DataManager) and loading it (loadCategories), then
// the day's backup taken from the open catalogue (CatalogueBackup through SQLite's online backup into
// a new file, synced and renamed) at once, and, for scale, the first write after it (adding one
// category); then the same backup in slices of 256 pages as the running program takes it, with the
// longest slice, which is the longest the window waits. Without a folder, 10,000 run items with
// icons in 100 categories are generated into a temporary one.

#include "catalogue_generator.h"
#include "store/CatalogueBackup.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double best(const std::vector<double> &values)
{
    return *std::min_element(values.begin(), values.end());
}

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    int runs = 9;
    const int runsAt = args.indexOf("--runs");
    if (runsAt > 0 && runsAt + 1 < args.size()) {
        runs = std::max(1, args.at(runsAt + 1).toInt());
        args.remove(runsAt, 2);
    }

    QTemporaryDir scratch;
    QString folder = args.value(1);
    if (folder.isEmpty()) {
        folder = scratch.filePath("catalogue");
        bench::GeneratedCatalogue generated;
        QString error;
        if (!bench::generateCatalogue(folder, 100, 100, false, &generated, &error)) {
            std::fprintf(stderr, "bench_backup: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("generated %d categories, %d run items\n", generated.categories, generated.items);
    }
    // The runs work on a copy, so that the folder given keeps its catalogue unchanged.
    const QString work = scratch.filePath("work");
    QDir().mkpath(work);
    QFile::remove(QDir(work).filePath("Pexo.sqlite"));
    if (!QFile::copy(QDir(folder).filePath("Pexo.sqlite"), QDir(work).filePath("Pexo.sqlite")) ||
        !QDir::setCurrent(work)) {
        std::fprintf(stderr, "bench_backup: no catalogue in %s\n", qPrintable(folder));
        return 1;
    }
    std::printf("catalogue: %.1f MB\n", double(QFileInfo("Pexo.sqlite").size()) / 1e6);

    std::vector<double> openLoad;
    std::vector<double> backup;
    std::vector<double> firstWrite;
    std::vector<double> sliced;
    std::vector<double> longestSlice;
    int slices = 0;
    const CatalogueBackup backups("Pexo.sqlite");
    for (int run = -1; run < runs; ++run) { // run -1 warms the page cache
        QDir(backups.folder()).removeRecursively();
        QElapsedTimer timer;
        timer.start();
        DataManager store;
        const QList<Category *> categories = store.loadCategories();
        const double openLoadMs = elapsedMs(timer);
        if (!backups.files().isEmpty()) {
            std::fprintf(stderr, "bench_backup: a backup was taken before it was asked for\n");
            return 1;
        }
        timer.restart();
        const bool backedUp = !store.continuePendingBackup(-1); // all of it in one slice
        const double backupMs = elapsedMs(timer);
        timer.restart();
        delete store.addCategory(int(categories.size()), QStringLiteral("Written after the backup"));
        const double writeMs = elapsedMs(timer);
        qDeleteAll(categories);
        if (!backedUp || backups.files().size() != 1) {
            std::fprintf(stderr, "bench_backup: the backup failed\n");
            return 1;
        }

        QDir(backups.folder()).removeRecursively();
        DataManager again;
        double longest = 0;
        int count = 0;
        QElapsedTimer total;
        total.start();
        for (bool more = true; more; ++count) {
            timer.restart();
            more = again.continuePendingBackup(256);
            longest = std::max(longest, elapsedMs(timer));
        }
        const double slicedMs = elapsedMs(total);
        if (backups.files().size() != 1) {
            std::fprintf(stderr, "bench_backup: the backup in slices failed\n");
            return 1;
        }
        if (run >= 0) {
            openLoad.push_back(openLoadMs);
            backup.push_back(backupMs);
            firstWrite.push_back(writeMs);
            sliced.push_back(slicedMs);
            longestSlice.push_back(longest);
            slices = count;
        }
    }

    std::printf("%d runs; wall time\n", runs);
    std::printf("%-44s %10s %10s\n", "", "best ms", "median ms");
    std::printf("%-44s %10.2f %10.2f\n", "open + loadCategories", best(openLoad), median(openLoad));
    std::printf("%-44s %10.2f %10.2f\n", "day's backup (online backup, sync, rename)", best(backup),
                median(backup));
    std::printf("%-44s %10.2f %10.2f\n", "first write after it (add a category)", best(firstWrite),
                median(firstWrite));
    std::printf("%-44s %10.2f %10.2f\n", "day's backup in slices of 256 pages, total", best(sliced),
                median(sliced));
    std::printf("%-44s %10.2f %10.2f  (%d slices)\n", "  longest slice", best(longestSlice),
                median(longestSlice), slices);
    std::printf("backup / (open + load): median %.2f\n", median(backup) / median(openLoad));
    return 0;
}
