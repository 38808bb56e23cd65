// SPDX-License-Identifier: GPL-3.0-or-later
// sample_catalogue FOLDER SOURCE_ROOT: writes the catalogue that `make run` shows, made of things that
// exist on this machine: the installed applications' menu entries, a few programs, documents and
// folders. Each one becomes an item the way a drop of that file does (name, arguments, icon), so the
// window shows real icons and no item whose file is missing. Fails rather than touch an existing
// catalogue.

#include "store/Category.h"
#include "store/DataManager.h"
#include "store/RunItem.h"
#include "widgets/DroppedFile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <cstdio>
#include <memory>

namespace {

constexpr int kMostPerCategory = 12;

struct SampleCategory
{
    QString name;
    QStringList paths;
};

QStringList menuEntries()
{
    QStringList paths;
    const QDir folder(QStringLiteral("/usr/share/applications"));
    for (const QString &name : folder.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name))
        paths << folder.filePath(name);
    return paths;
}

QList<SampleCategory> sampleCategories(const QString &sourceRoot)
{
    const QDir source(sourceRoot);
    return {
        {QStringLiteral("Applications"), menuEntries()},
        {QStringLiteral("Programs"),
         {"/usr/bin/xdg-open", "/usr/bin/xterm", "/usr/bin/xev", "/usr/bin/xdpyinfo", "/usr/bin/xwininfo",
          "/usr/bin/python3", "/usr/bin/sqlite3", "/bin/bash"}},
        {QStringLiteral("Documents"),
         {source.filePath("README.md"), source.filePath("bench/README.md"),
          source.filePath("docs/screenshot.png"), source.filePath("resources/img/src/icon.svg"),
          "/etc/os-release", "/usr/share/common-licenses/GPL-3"}},
        {QStringLiteral("Folders"),
         {QDir::homePath(), source.absolutePath(), "/usr/share/doc", "/etc", "/tmp"}},
    };
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: sample_catalogue <folder> <source root>\n");
        return 2;
    }
    const QDir target(args.at(1));
    if (!QDir().mkpath(target.path()) || QFileInfo::exists(target.filePath("Pexo.sqlite"))) {
        std::fprintf(stderr, "sample_catalogue: %s cannot be made or holds a catalogue already\n",
                     qPrintable(target.path()));
        return 1;
    }
    const QList<SampleCategory> categories = sampleCategories(args.at(2));
    if (!QDir::setCurrent(target.absolutePath()))
        return 1;

    int categoryCount = 0;
    int itemCount = 0;
    {
        DataManager store;
        for (const SampleCategory &sample : categories) {
            std::unique_ptr<Category> category(store.addCategory(categoryCount, sample.name));
            if (!category) {
                std::fprintf(stderr, "sample_catalogue: the catalogue refused a category\n");
                return 1;
            }
            ++categoryCount;
            int position = 0;
            for (const QString &path : sample.paths) {
                if (position == kMostPerCategory)
                    break;
                if (!QFileInfo::exists(path))
                    continue;
                std::unique_ptr<RunItem> item(runItemFromDroppedFile(path));
                // What a drop would refuse (a hidden menu entry, say) is left out here too.
                if (item->name().isEmpty() || item->filePath().isEmpty())
                    continue;
                item->setCategoryId(category->id());
                item->setPosition(position);
                if (!store.addRunItem(item.get())) {
                    std::fprintf(stderr, "sample_catalogue: the catalogue refused %s\n", qPrintable(path));
                    return 1;
                }
                category->addRunItem(item.release());
                ++position;
                ++itemCount;
            }
        }
    }

    // Every category open, names under the icons: the window as a user who keeps it open sees it.
    QSettings settings(target.filePath("config.ini"), QSettings::IniFormat);
    settings.setValue("showNames", true);
    settings.beginWriteArray("categories", categoryCount);
    for (int i = 0; i < categoryCount; ++i) {
        settings.setArrayIndex(i);
        settings.setValue("id", i + 1); // ids count from 1 in a new catalogue
        settings.setValue("isExpanded", true);
    }
    settings.endArray();
    std::printf("wrote %d categories and %d run items to %s\n", categoryCount, itemCount,
                qPrintable(target.absoluteFilePath("Pexo.sqlite")));
    return 0;
}
