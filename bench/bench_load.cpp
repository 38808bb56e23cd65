// SPDX-License-Identifier: GPL-3.0-or-later
// bench_load [folder] [--runs N]
//
// Loading the catalogue at start-up, measured side by side in one run against two floors on the same
// file: a plain QSqlQuery that reads every column of every row, and the same plus decoding every icon
// into a QPixmap. Without a folder, 10,000 run items in 100 categories are generated into a temporary one.

#include "catalogue_generator.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

struct Floor
{
    int rows = 0;
    qint64 nanoseconds = 0;
    qint64 cpuNanoseconds = 0;
};

// Time this thread spent on a processor: steadier than wall time on a machine that others share.
qint64 threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Every column of every row, converted to the types the records hold; with decode, the icons as well.
Floor readPlain(bool decode)
{
    Floor floor;
    const QString connection = "plain";
    {
        QSqlDatabase database = QSqlDatabase::addDatabase("QSQLITE", connection);
        database.setDatabaseName("Pexo.sqlite");
        if (!database.open())
            return floor;
        std::vector<QPixmap> icons;
        std::vector<QString> texts;
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuStart = threadCpuNanoseconds();
        {
            QSqlQuery query(database);
            query.setForwardOnly(true);
            query.exec("SELECT * FROM Category ORDER BY position ASC");
            while (query.next()) {
                query.value(0).toInt();
                query.value(1).toInt();
                texts.push_back(query.value(2).toString());
            }
            query.exec("SELECT * FROM RunItem ORDER BY cat_id, position ASC");
            while (query.next()) {
                ++floor.rows;
                for (int column = 0; column < 3; ++column)
                    query.value(column).toInt();
                for (int column = 3; column < 8; ++column)
                    texts.push_back(query.value(column).toString());
                const QByteArray bytes = query.value(8).toByteArray();
                if (decode) {
                    QPixmap icon;
                    icon.loadFromData(bytes);
                    icons.push_back(icon);
                }
            }
        }
        floor.cpuNanoseconds = threadCpuNanoseconds() - cpuStart;
        floor.nanoseconds = timer.nsecsElapsed();
        database.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return floor;
}

Floor loadThroughStore()
{
    Floor floor;
    DataManager store;
    QElapsedTimer timer;
    timer.start();
    const qint64 cpuStart = threadCpuNanoseconds();
    const QList<Category *> categories = store.loadCategories();
    floor.cpuNanoseconds = threadCpuNanoseconds() - cpuStart;
    floor.nanoseconds = timer.nsecsElapsed();
    for (const Category *category : categories)
        floor.rows += category->runItems().size();
    qDeleteAll(categories);
    return floor;
}

double best(const std::vector<double> &values)
{
    return *std::min_element(values.begin(), values.end());
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

struct Series
{
    const char *name;
    std::vector<double> wall;
    std::vector<double> cpu;
    int rows = 0;

    void add(const Floor &floor)
    {
        wall.push_back(floor.nanoseconds / 1e6);
        cpu.push_back(floor.cpuNanoseconds / 1e6);
        rows = floor.rows;
    }
};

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
        QElapsedTimer timer;
        timer.start();
        if (!bench::generateCatalogue(folder, 100, 100, false, &generated, &error)) {
            std::fprintf(stderr, "bench_load: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("generated %d categories, %d run items in %lld ms\n", generated.categories,
                    generated.items, timer.elapsed());
    }
    if (!QDir::setCurrent(folder)) {
        std::fprintf(stderr, "bench_load: cannot enter %s\n", qPrintable(folder));
        return 1;
    }

    Series plain{"plain query, every column", {}, {}};
    Series decoded{"plain query + icon decoding", {}, {}};
    Series store{"DataManager::loadCategories", {}, {}};
    // One round to warm the page cache and the image plugins, then the three side by side in each round.
    readPlain(true);
    loadThroughStore();
    for (int run = 0; run < runs; ++run) {
        plain.add(readPlain(false));
        decoded.add(readPlain(true));
        store.add(loadThroughStore());
    }

    std::printf("%d runs, %s\n", runs, qPrintable(QDir(folder).absoluteFilePath("Pexo.sqlite")));
    std::printf("%-30s %6s  %21s  %21s\n", "", "rows", "wall best / median ms", "CPU best / median ms");
    for (const Series *series : {&plain, &decoded, &store})
        std::printf("%-30s %6d  %10.2f %10.2f  %10.2f %10.2f\n", series->name, series->rows,
                    best(series->wall), median(series->wall), best(series->cpu), median(series->cpu));
    std::printf(
        "loadCategories / (query + decoding): wall best %.3f, median %.3f; CPU best %.3f, median %.3f\n",
        best(store.wall) / best(decoded.wall), median(store.wall) / median(decoded.wall),
        best(store.cpu) / best(decoded.cpu), median(store.cpu) / median(decoded.cpu));
    return 0;
}
