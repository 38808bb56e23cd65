// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/DroppedFile.h"

#include "desktop/ShortcutReader.h"
#include "icons/extractIcon.h"
#include "launch/LaunchMonitor.h"
#include "store/RunItem.h"
#include "system/launchableUrl.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

void fillFromShortcut(RunItem *item, const QString &path)
{
    ShortcutReader reader(path);
    item->setName(reader.displayName());
    item->setFilePath(reader.path());
    item->setArguments(reader.arguments());
    item->setWorkingDirectory(reader.workingDirectory());
    // The icon first: taking it settles the icon location to "file:index"; when no icon was found it
    // stays the file the shortcut names (without an index), or empty when it names none.
    item->setIcon(reader.icon());
    item->setIconPath(reader.iconLocation());
    if (reader.needsTerminal()) {
        item->setNeedsTerminal(true);
        LaunchMonitor::report(item->name(), Launch::Failure::AddedWithoutTerminal);
    }
}

// A folder keeps its whole name ("Music.old" is not a "Music" folder with an "old" extension); a file
// loses its last extension. A name that would come out empty (".profile") stays whole, since an item
// without a name cannot be stored.
QString itemName(const QFileInfo &info)
{
    const QString name = info.isDir() ? info.fileName() : info.completeBaseName();
    return name.isEmpty() ? info.fileName() : name;
}

void fillFromFile(RunItem *item, const QFileInfo &info)
{
    const QString filePath = QDir::toNativeSeparators(info.absoluteFilePath());
    item->setName(itemName(info));
    item->setFilePath(filePath);
    item->setArguments(QStringLiteral(""));
    item->setWorkingDirectory(QDir::toNativeSeparators(info.absolutePath()));
    const QPixmap icon = extractIcon(filePath, 0, StoredIconRatio);
    if (!icon.isNull()) {
        item->setIcon(icon);
        item->setIconPath(filePath + QStringLiteral(":0"));
    }
}

} // namespace

RunItem *runItemFromDroppedFile(const QString &localPath)
{
    auto *item = new RunItem;
    // Not a local file (a web address): an item without a name or file, which the controller refuses.
    if (localPath.isEmpty())
        return item;
    // A folder may arrive as "file:///home/user/Music/"; without the trailing separator it has a name
    // and a containing folder, and a link to a folder is still seen as the link.
    const QString path = QDir::cleanPath(localPath);
    if (ShortcutReader::isShortcut(path))
        fillFromShortcut(item, path);
    else
        fillFromFile(item, QFileInfo(path));
    return item;
}

RunItem *runItemFromDroppedUrl(const QUrl &url)
{
    if (url.isLocalFile())
        return runItemFromDroppedFile(url.toLocalFile());
    auto *item = new RunItem;
    // Only a whole address of something to open; a relative or broken one names nothing.
    const QString text = url.toString(QUrl::FullyEncoded);
    if (!url.isValid() || url.isRelative() || text.size() > MaxDroppedUrlLength ||
        launchableUrl(text).isEmpty())
        return item;
    item->setFilePath(text);
    item->setArguments(QStringLiteral(""));
    item->setWorkingDirectory(QStringLiteral(""));
    // What a browser shows for a link: the host (in its own script, not the ASCII form of it), or the
    // whole address when there is none (mailto:).
    const QString host = QUrl::fromAce(url.host(QUrl::FullyEncoded).toLatin1(), QUrl::IgnoreIDNWhitelist);
    item->setName(host.isEmpty() ? url.toDisplayString() : host);
    // The icon theme's picture for web pages, where the theme has one.
    const QString themeIcon = QStringLiteral("text-html");
    const QPixmap icon = extractIcon(themeIcon, 0);
    if (!icon.isNull()) {
        item->setIcon(icon);
        item->setIconPath(themeIcon + QStringLiteral(":0"));
    }
    return item;
}
