#include "widgets/DroppedFile.h"

#include "shell/ShortcutReader.h"
#include "shell/extractIcon.h"
#include "store/RunItem.h"

#include <QDir>
#include <QFileInfo>

namespace {

void fillFromShortcut(RunItem *item, const QString &path)
{
    ShortcutReader reader(path);
    item->setName(reader.displayName());
    item->setFilePath(reader.path());
    item->setArguments(reader.arguments());
    item->setWorkingDirectory(reader.workingDirectory());
    // The icon first: taking it settles the icon location to "file:index", or empties it when the
    // named file holds no icon.
    item->setIcon(reader.icon());
    item->setIconPath(reader.iconLocation());
}

void fillFromFile(RunItem *item, const QFileInfo &info)
{
    const QString filePath = QDir::toNativeSeparators(info.absoluteFilePath());
    item->setName(info.completeBaseName());
    item->setFilePath(filePath);
    item->setArguments(QStringLiteral(""));
    item->setWorkingDirectory(QDir::toNativeSeparators(info.absolutePath()));
    const QPixmap icon = extractIcon(filePath, 0);
    if (!icon.isNull()) {
        item->setIcon(icon);
        item->setIconPath(filePath + QStringLiteral(":0"));
    }
}

} // namespace

RunItem *runItemFromDroppedFile(const QString &path)
{
    auto *item = new RunItem;
    const QFileInfo info(path);
    if (ShortcutReader::isShortcut(path))
        fillFromShortcut(item, path);
    else
        fillFromFile(item, info);
    return item;
}
