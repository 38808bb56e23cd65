// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Writes a realistic catalogue ("Pexo.sqlite") into a folder through DataManager, for the benchmarks
// and the end-to-end tests. Needs a QGuiApplication (icons are drawn into pixmaps).

#include "store/Category.h"
#include "store/DataManager.h"
#include "store/RunItem.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <memory>

namespace bench {

// Forty names, which callers pick by number modulo the list size, so the names cycle: number 45
// gives index 5, "Image Viewer".
inline const QStringList &applicationNames()
{
    // Built once, on the first call; the returned reference stays valid for the rest of the
    // program.
    static const QStringList names = {
        "Firefox", "Terminal",  "Files",      "Calculator", "Text Editor", "Image Viewer", "Music",
        "Videos",  "Mail",      "Calendar",   "Archive",    "Disk Usage",  "Screenshot",   "Office Writer",
        "Sheets",  "Slides",    "Inkscape",   "GIMP",       "Blender",     "Code",         "Git GUI",
        "Krita",   "Audacity",  "Chat",       "Maps",       "Notes",       "Backup",       "Settings",
        "Monitor", "Font View", "Scanner",    "Printer",    "Torrent",     "VPN",          "Weather",
        "Clock",   "Passwords", "PDF Viewer", "E-Books",    "Podcasts",
    };
    return names;
}

// Ten names; generateCatalogue uses them bare for up to ten categories and adds the index beyond
// that.
inline const QStringList &categoryNames()
{
    static const QStringList names = {"Internet", "Development", "Graphics", "Office",    "Multimedia",
                                      "System",   "Utilities",   "Games",    "Education", "Science"};
    return names;
}

// A distinct 32 x 32 icon per number: colour, shape and label all follow from it.
inline QImage drawIcon(int number)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Hue steps by 37 degrees per number, saturation stays in 160..255 and value in 150..255. For
    // example, number 10 gives hue 10, saturation 194 and value 220.
    const QColor base =
        QColor::fromHsv((number * 37) % 360, 160 + (number * 13) % 96, 150 + (number * 7) % 106);
    painter.setPen(QPen(base.darker(160), 1.5));
    painter.setBrush(base);
    // The shape repeats every four numbers: rounded square, circle, triangle, then a smaller plain
    // square.
    switch (number % 4) {
    case 0:
        painter.drawRoundedRect(QRectF(2.5, 2.5, 27, 27), 6, 6);
        break;
    case 1:
        painter.drawEllipse(QRectF(2.5, 2.5, 27, 27));
        break;
    case 2: {
        QPainterPath path;
        path.moveTo(16, 2.5);
        path.lineTo(29.5, 29.5);
        path.lineTo(2.5, 29.5);
        path.closeSubpath();
        painter.drawPath(path);
        break;
    }
    default:
        painter.drawRect(QRectF(4.5, 4.5, 23, 23));
        break;
    }
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    // The label is the number modulo 1000, so 1234 is labelled "234".
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(number % 1000));
    return image;
}

// Every third number gets arguments and every even number a working directory, so 6 gets both and
// 1 neither. The program name is the lower-cased application name with hyphens for spaces ("Text
// Editor" becomes "text-editor"). The id and category id are left unset here.
inline RunItem *makeRunItem(int number, int position)
{
    const QString application = applicationNames().at(number % applicationNames().size());
    const QString program = application.toLower().replace(' ', '-');
    auto *item = new RunItem;
    item->setPosition(position);
    item->setName(QString("%1 %2").arg(application).arg(number));
    item->setFilePath(QString("/usr/bin/%1-%2").arg(program).arg(number));
    if (number % 3 == 0)
        item->setArguments(QString("--profile default-%1 --new-window").arg(number));
    if (number % 2 == 0)
        item->setWorkingDirectory(QString("/home/user/projects/%1").arg(program));
    item->setIconPath(QString("/usr/share/icons/hicolor/32x32/apps/%1.png").arg(program));
    item->setIcon(QPixmap::fromImage(drawIcon(number)));
    return item;
}

// Counts are only ever incremented, so the caller passes a fresh value. After a failure it still
// holds what was stored before the failure.
struct GeneratedCatalogue
{
    int categories = 0;
    int items = 0;
};

// Fails (returns false with a reason) rather than touch an existing catalogue. With perItem, every run
// item is stored by addRunItem in a transaction of its own, as single drops do; otherwise each category's
// items arrive together and updateItemPositions stores them in one transaction, as a drop of many files.
inline bool generateCatalogue(const QString &folder, int categoryCount, int itemsPerCategory, bool perItem,
                              GeneratedCatalogue *result, QString *error)
{
    // mkpath also succeeds when the folder already exists, so the catalogue file itself is checked
    // next.
    if (!QDir().mkpath(folder)) {
        *error = QString("cannot create %1").arg(folder);
        return false;
    }
    const QDir target(folder);
    if (QFileInfo::exists(target.filePath("Pexo.sqlite"))) {
        *error = QString("%1 already exists").arg(target.filePath("Pexo.sqlite"));
        return false;
    }
    // The store is constructed, used and destroyed inside the block below while the target folder
    // is the current directory. The previous directory comes back only after the store is gone.
    const QString previous = QDir::currentPath();
    if (!QDir::setCurrent(target.absolutePath())) {
        *error = QString("cannot enter %1").arg(folder);
        return false;
    }

    bool ok = true;
    {
        DataManager store;
        int number = 0;
        for (int c = 0; c < categoryCount && ok; ++c) {
            // With twelve categories, c = 11 is named "Development 11", since 11 % 10 = 1.
            const QString name =
                categoryCount <= categoryNames().size()
                    ? categoryNames().at(c)
                    : QString("%1 %2").arg(categoryNames().at(c % categoryNames().size())).arg(c);
            std::unique_ptr<Category> category(store.addCategory(c, name));
            if (!category) {
                *error = "the catalogue refused a category";
                ok = false;
                break;
            }
            ++result->categories;
            for (int i = 0; i < itemsPerCategory; ++i, ++number) {
                RunItem *item = makeRunItem(number, i);
                // The category id is set before the store sees the item. A refused item is deleted
                // here because it has not yet been handed to the category.
                if (perItem) {
                    item->setCategoryId(category->id());
                    if (!store.addRunItem(item)) {
                        delete item;
                        *error = "the catalogue refused a run item";
                        ok = false;
                        break;
                    }
                }
                category->addRunItem(item);
            }
            // The call goes through the meta-object by name and its outcome is not read. Success
            // is judged afterwards: any item still holding id 0 counts as refused.
            if (!perItem && ok && itemsPerCategory > 0) {
                QMetaObject::invokeMethod(&store, "updateItemPositions", Q_ARG(Category *, category.get()));
                for (const RunItem *item : category->runItems()) {
                    if (item->id() == 0) {
                        *error = "the catalogue refused a run item";
                        ok = false;
                        break;
                    }
                }
            }
            // A category that failed part-way is counted in categories but adds nothing to items.
            if (ok)
                result->items += category->runItems().size();
        }
    }
    QDir::setCurrent(previous);
    return ok;
}

} // namespace bench
