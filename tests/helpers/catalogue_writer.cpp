// SPDX-License-Identifier: GPL-3.0-or-later
// Writes to a catalogue through DataManager from a process of its own, so that tests can kill it in the
// middle of its writes or starve it of disk space and then look at what reached the file.
//
//   catalogue_writer loop <folder> [count]      adds run items one by one, "committed N ID" after each
//   catalogue_writer fsize <folder> <bytes> <count>
//                                               the same with the file size limited to <bytes>; refused
//                                               adds print "refused N"; after the last attempt the limit
//                                               is lifted and one more item is added ("after N ID")

#include "store/Category.h"
#include "store/DataManager.h"
#include "store/RunItem.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>

namespace {

RunItem *makeItem(int categoryId, int number)
{
    auto *item = new RunItem;
    item->setCategoryId(categoryId);
    item->setPosition(number);
    item->setName(QString("item %1").arg(number));
    item->setFilePath(QString("/usr/bin/tool-%1").arg(number));
    item->setArguments(QString("--number %1").arg(number));
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv(number * 37 % 360, 200, 220));
    QPainter painter(&image);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(number % 100));
    painter.end();
    item->setIcon(QPixmap::fromImage(image));
    return item;
}

void setFileSizeLimit(rlim_t bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

int usage()
{
    std::fprintf(stderr, "usage: catalogue_writer loop <folder> [count] | fsize <folder> <bytes> <count>\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || !QDir::setCurrent(args.at(2)))
        return usage();
    const QString mode = args.at(1);

    DataManager store;
    Category *category = store.addCategory(0, "Written");
    if (!category)
        return 1;
    const int categoryId = category->id();
    delete category;

    if (mode == "loop") {
        const int count = args.size() > 3 ? args.at(3).toInt() : 1000000;
        for (int number = 0; number < count; ++number) {
            RunItem *item = makeItem(categoryId, number);
            if (store.addRunItem(item))
                std::printf("committed %d %d\n", number, item->id());
            else
                std::printf("refused %d\n", number);
            std::fflush(stdout);
            delete item;
        }
        return 0;
    }

    if (mode == "fsize" && args.size() == 5) {
        // A write past the limit then fails with EFBIG, as on a full disk, instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        setFileSizeLimit(args.at(3).toULongLong());
        const int count = args.at(4).toInt();
        for (int number = 0; number < count; ++number) {
            RunItem *item = makeItem(categoryId, number);
            if (store.addRunItem(item))
                std::printf("committed %d %d\n", number, item->id());
            else
                std::printf("refused %d %d\n", number, item->id());
            std::fflush(stdout);
            delete item;
        }
        setFileSizeLimit(RLIM_INFINITY);
        RunItem *item = makeItem(categoryId, count);
        if (store.addRunItem(item))
            std::printf("after %d %d\n", count, item->id());
        else
            std::printf("refused %d %d\n", count, item->id());
        std::fflush(stdout);
        delete item;
        return 0;
    }
    return usage();
}
