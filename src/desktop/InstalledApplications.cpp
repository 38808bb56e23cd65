// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/InstalledApplications.h"

#include "desktop/DesktopEntry.h"
#include "desktop/MenuEntry.h"
#include "system/readRegularFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QSet>
#include <functional>
#include <glib.h>

namespace {

// Menus nest a few folders deep at most; the limit only guards against absurd trees.
constexpr int MaximumDepth = 16;

QString absoluteOrEmpty(const QString &path)
{
    return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QString();
}

// Calls `found(id, path)` for every .desktop file below `directory`, in a fixed order (names sorted,
// the files of a folder before its subfolders). Linked folders are followed like real ones, except a
// link back to a folder that is being walked already.
class EntryWalker
{
public:
    using Found = std::function<void(const QString &id, const QString &path)>;

    explicit EntryWalker(Found found) : m_found(std::move(found)) {}

    void walk(const QString &directory) { walk(directory, QString(), 0); }

private:
    void walk(const QString &directory, const QString &idPrefix, int depth)
    {
        const QString canonical = QFileInfo(directory).canonicalFilePath();
        if (canonical.isEmpty() || m_walking.contains(canonical))
            return;
        m_walking.append(canonical);

        QStringList files;
        QStringList folders;
        QDirIterator it(directory, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            if (info.isDir())
                folders.append(info.fileName());
            else if (info.fileName().endsWith(QLatin1String(".desktop")))
                files.append(info.fileName());
        }
        files.sort();
        folders.sort();
        for (const QString &file : files)
            m_found(idPrefix + file, directory + QLatin1Char('/') + file);
        if (depth < MaximumDepth) {
            for (const QString &folder : folders)
                walk(directory + QLatin1Char('/') + folder, idPrefix + folder + QLatin1Char('-'), depth + 1);
        }
        m_walking.removeLast();
    }

    Found m_found;
    QStringList m_walking; // the canonical paths of the folders from the top down to the current one
};

// Whether a program of TryExec= or Exec= can be started: an absolute path must be an executable file,
// a bare name must be found on PATH. Many entries name the same few programs, so answers are kept.
class ProgramFinder
{
public:
    bool exists(const QString &program)
    {
        const auto known = m_known.constFind(program);
        if (known != m_known.constEnd())
            return *known;
        gchar *found = g_find_program_in_path(QFile::encodeName(program).constData());
        const bool exists = found != nullptr;
        g_free(found);
        m_known.insert(program, exists);
        return exists;
    }

private:
    QHash<QString, bool> m_known;
};

} // namespace

QStringList InstalledApplications::applicationDirectories()
{
    QString dataHome = absoluteOrEmpty(qEnvironmentVariable("XDG_DATA_HOME"));
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QLatin1String("/.local/share");

    QStringList dataDirs;
    const QStringList listed =
        qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &dir : listed) {
        // Relative entries are invalid and ignored.
        const QString absolute = absoluteOrEmpty(dir);
        if (!absolute.isEmpty())
            dataDirs.append(absolute);
    }
    if (dataDirs.isEmpty())
        dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};

    QStringList directories;
    for (const QString &base : QStringList{dataHome} + dataDirs) {
        const QString applications = base + QLatin1String("/applications");
        if (!directories.contains(applications))
            directories.append(applications);
    }
    return directories;
}

QStringList InstalledApplications::currentDesktops()
{
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QList<InstalledApplication> InstalledApplications::scan()
{
    return scan(applicationDirectories(), currentDesktops());
}

QList<InstalledApplication> InstalledApplications::scan(const QStringList &applicationDirectories,
                                                        const QStringList &currentDesktops)
{
    QList<InstalledApplication> applications;
    QSet<QString> claimed; // IDs decided by an earlier folder
    ProgramFinder programs;

    for (const QString &directory : applicationDirectories) {
        EntryWalker walker([&](const QString &id, const QString &path) {
            // The first entry of an ID decides it, even one that is hidden or cannot be read.
            if (claimed.contains(id))
                return;
            claimed.insert(id);

            QByteArray bytes;
            if (!readRegularFile(path, DesktopEntry::MaximumSize, &bytes))
                return;
            const MenuEntry entry = MenuEntry::read(bytes);
            if (!entry.isApplication || entry.hidden || entry.noDisplay || entry.name.isEmpty() ||
                !entry.shownIn(currentDesktops))
                return;
            if (!entry.tryExec.isEmpty() && !programs.exists(entry.tryExec))
                return;
            if (entry.execProgram.isEmpty() || !programs.exists(entry.execProgram))
                return;

            InstalledApplication application;
            application.id = id;
            application.filePath = path;
            application.name = entry.name;
            application.genericName = entry.genericName;
            application.comment = entry.comment;
            application.keywords = entry.keywords;
            application.icon = entry.icon;
            applications.append(application);
        });
        walker.walk(directory);
    }
    return applications;
}
