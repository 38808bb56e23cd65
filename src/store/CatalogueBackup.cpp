#include "store/CatalogueBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

const char dateFormat[] = "yyyy-MM-dd";

QString sqliteMessage(sqlite3 *database, int code)
{
    if (database && sqlite3_errcode(database) == code)
        return QString::fromUtf8(sqlite3_errmsg(database));
    return QString::fromUtf8(sqlite3_errstr(code));
}

// A renamed file is only sure to keep its new name once its folder has reached the disk.
void syncFolder(const QString &folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

} // namespace

CatalogueBackup::CatalogueBackup(const QString &catalogueFile)
{
    const QFileInfo info(catalogueFile);
    m_folder = info.absoluteDir().filePath(QStringLiteral("backups"));
    m_baseName = info.completeBaseName();
}

QString CatalogueBackup::folder() const
{
    return m_folder;
}

QString CatalogueBackup::fileFor(const QDate &day) const
{
    return QDir(m_folder).filePath(
        QStringLiteral("%1-%2.sqlite").arg(m_baseName, day.toString(QLatin1String(dateFormat))));
}

QStringList CatalogueBackup::files() const
{
    const QRegularExpression pattern(QStringLiteral("^%1-(\\d{4}-\\d{2}-\\d{2})\\.sqlite$")
                                         .arg(QRegularExpression::escape(m_baseName)));
    QStringList found;
    const QDir folder(m_folder);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::Reversed)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch() && QDate::fromString(match.captured(1), QLatin1String(dateFormat)).isValid())
            found << folder.filePath(name);
    }
    return found;
}

bool CatalogueBackup::takeDaily(sqlite3 *source, const QDate &today, QString *error) const
{
    const QString target = fileFor(today);
    // The first start of the day keeps the catalogue as the day found it; later starts add nothing.
    if (QFileInfo::exists(target)) {
        removeOldFiles();
        return true;
    }
    if (!QDir().mkpath(m_folder)) {
        *error = QStringLiteral("cannot create the folder %1").arg(m_folder);
        return false;
    }
    const QString partial = QDir(m_folder).filePath(QLatin1Char('.') + QFileInfo(target).fileName() +
                                                     QLatin1String(".part"));
    QFile::remove(partial); // left by a copy that was cut short
    if (!copyDatabase(source, partial, error)) {
        QFile::remove(partial);
        return false;
    }
    if (!QFile::rename(partial, target)) {
        *error = QStringLiteral("cannot rename %1 to %2").arg(partial, target);
        QFile::remove(partial);
        return false;
    }
    syncFolder(m_folder);
    removeOldFiles();
    return true;
}

bool CatalogueBackup::copyDatabase(sqlite3 *source, const QString &target, QString *error)
{
    if (!source) {
        *error = QStringLiteral("the catalogue is not open");
        return false;
    }
    sqlite3 *destination = nullptr;
    int result = sqlite3_open_v2(QFile::encodeName(target).constData(), &destination,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE, nullptr);
    if (result == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(destination, "main", source, "main");
        if (!backup) {
            result = sqlite3_errcode(destination);
        } else {
            // One step copies every page while the source stays locked, so the copy is one consistent state.
            result = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            if (result == SQLITE_DONE)
                result = finished;
        }
    }
    if (result != SQLITE_OK && error)
        *error = QStringLiteral("cannot copy the catalogue to %1: %2").arg(target, sqliteMessage(destination, result));
    if (sqlite3_close(destination) != SQLITE_OK && result == SQLITE_OK) {
        *error = QStringLiteral("cannot close %1").arg(target);
        result = SQLITE_ERROR;
    }
    return result == SQLITE_OK;
}

void CatalogueBackup::removeOldFiles() const
{
    const QStringList present = files();
    for (qsizetype i = DaysKept; i < present.size(); ++i)
        QFile::remove(present.at(i));
}
