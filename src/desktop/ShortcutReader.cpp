// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/ShortcutReader.h"

#include "desktop/DesktopEntry.h"
#include "desktop/LnkFile.h"
#include "icons/extractIcon.h"
#include "system/readRegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <cerrno>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcShortcut, "pexo.shell.shortcut")

namespace {

enum class Kind
{
    None,
    Lnk,
    Desktop
};

Kind kindByName(const QFileInfo &info)
{
    // QFileInfo::suffix is the text after the last dot, so "App.exe.lnk" gives "lnk". A name
    // without a dot gives an empty suffix and Kind::None.
    const QString suffix = info.suffix();
    if (suffix.compare(QLatin1String("lnk"), Qt::CaseInsensitive) == 0)
        return Kind::Lnk;
    if (suffix.compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0)
        return Kind::Desktop;
    return Kind::None;
}

bool isSymlinkLoop(const QString &path)
{
    struct stat status;
    // stat follows the link chain, and only ELOOP counts as a loop. A dangling link fails with
    // another errno and gives false, so load() still records its target.
    return ::stat(QFile::encodeName(path).constData(), &status) != 0 && errno == ELOOP;
}

} // namespace

ShortcutReader::ShortcutReader(const QString &shortcutPath) : shortcutPath(shortcutPath) {}

void ShortcutReader::load()
{
    if (loaded)
        return;
    // The flag is set before anything is read, so a failed or empty reading is not retried by the
    // getters that call load() again.
    loaded = true;

    const QFileInfo info(shortcutPath);
    const Kind kind = kindByName(info);
    // A link named *.desktop or *.lnk (as desktops keep in ~/Desktop) is read as the file it points to.
    if (kind != Kind::None && info.isFile()) {
        QByteArray bytes;
        // Each format gets its own size bound. A larger file makes readRegularFile fail, and
        // m_stored stays all empty.
        const qint64 limit = kind == Kind::Lnk ? LnkFile::MaximumSize : DesktopEntry::MaximumSize;
        if (!readRegularFile(shortcutPath, limit, &bytes)) {
            qCDebug(lcShortcut) << "cannot read" << shortcutPath;
            return;
        }
        if (kind == Kind::Desktop) {
            m_stored = DesktopEntry::parse(bytes, info.absoluteFilePath());
        } else {
            // A relative target is relative to where the shortcut file itself lies.
            const QString file = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
            m_stored = LnkFile::parse(bytes, QFileInfo(file).absolutePath());
        }
        return;
    }
    // Reached by a symbolic link with any other name, and by a .lnk or .desktop link whose target
    // is not a regular file, such as a directory.
    if (info.isSymLink()) {
        if (isSymlinkLoop(shortcutPath)) {
            qCDebug(lcShortcut) << "symbolic link loop at" << shortcutPath;
            return;
        }
        m_stored.target = info.symLinkTarget();
    }
}

QString ShortcutReader::path()
{
    // The pathRead flag also caches an empty target. The other getters cache by non-emptiness and
    // call load() again, which then returns at once.
    if (pathRead)
        return targetPath;
    load();
    targetPath = m_stored.target;
    pathRead = true;
    return targetPath;
}

QString ShortcutReader::arguments()
{
    if (m_arguments.isEmpty()) {
        load();
        m_arguments = m_stored.arguments;
    }
    return m_arguments;
}

QString ShortcutReader::workingDirectory()
{
    if (m_workingDirectory.isEmpty()) {
        load();
        m_workingDirectory = m_stored.workingDirectory;
    }
    return m_workingDirectory;
}

QString ShortcutReader::iconLocation()
{
    if (m_iconLocation.isEmpty()) {
        load();
        m_iconLocation = m_stored.iconLocation;
        // The index is taken together with the location, so iconIndex() calls iconLocation()
        // first. Until then m_iconIndex holds its initial -1.
        m_iconIndex = m_stored.iconIndex;
    }
    return m_iconLocation;
}

int ShortcutReader::iconIndex()
{
    iconLocation();
    return m_iconIndex;
}

QPixmap ShortcutReader::icon()
{
    if (!m_icon.isNull())
        return m_icon;

    QString location = iconLocation();
    int index = 0;
    if (!location.isEmpty()) {
        index = m_iconIndex;
    } else {
        // Without a named icon, the target itself is asked for its icon 0.
        location = path();
        if (location.isEmpty()) {
            m_iconLocation.clear();
            return QPixmap();
        }
    }
    // A negative index names an icon by resource id, which the icon readers do not resolve.
    if (index < 0)
        index = 0;

    m_icon = extractIcon(location, index, StoredIconRatio);
    // On failure the location is cleared, so the next iconLocation() fills it again with the named
    // file from m_stored. On success, file "C:\app.exe" with index 2 becomes "C:\app.exe:2".
    if (m_icon.isNull())
        m_iconLocation.clear();
    else
        m_iconLocation = location + QLatin1Char(':') + QString::number(index);
    return m_icon;
}

bool ShortcutReader::needsTerminal()
{
    load();
    return m_stored.needsTerminal;
}

QString ShortcutReader::displayName()
{
    load();
    if (!m_stored.name.isEmpty())
        return m_stored.name;
    const QFileInfo info(shortcutPath);
    // A link to a folder shows the folder's whole name, as a dropped folder does: "Music.old" is not "Music".
    if (info.isDir())
        return info.fileName();
    // completeBaseName drops only the last suffix: "My.App.desktop" gives "My.App".
    return info.completeBaseName();
}

bool ShortcutReader::isShortcut(const QString &path)
{
    const QFileInfo info(path);
    // Any symbolic link counts, whatever it is named or points to.
    if (info.isSymLink())
        return true;
    // A directory named "x.lnk" is not a shortcut.
    return !info.isDir() && kindByName(info) != Kind::None;
}
