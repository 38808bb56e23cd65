// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CatalogueBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// The file names and the pattern in files() both use this fixed-width format, so sorting names as
// text also sorts them by day.
const char dateFormat[] = "yyyy-MM-dd";

// The connection's detailed message is used only when its last error code is the one being
// reported. Otherwise the generic text for the code is given.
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
    // When the folder cannot be opened, nothing more is done: the rename has already happened,
    // only its durability is less certain.
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

} // namespace

// A catalogue at /data/Pexo.sqlite gives the folder /data/backups and the base name Pexo.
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
    const QRegularExpression pattern(
        QStringLiteral("^%1-(\\d{4}-\\d{2}-\\d{2})\\.sqlite$").arg(QRegularExpression::escape(m_baseName)));
    QStringList found;
    const QDir folder(m_folder);
    // Names are sorted in reverse, which puts the newest day first because every match has the
    // same prefix and a fixed-width date. Names whose date is not a real day are skipped, and the
    // hidden .part files never match.
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::Reversed)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch() && QDate::fromString(match.captured(1), QLatin1String(dateFormat)).isValid())
            found << folder.filePath(name);
    }
    return found;
}

std::unique_ptr<OnlineCopy> CatalogueBackup::startDaily(sqlite3 *source, const QDate &today) const
{
    const QString target = fileFor(today);
    // The first start of the day keeps the catalogue as the day found it; later starts add nothing.
    if (QFileInfo::exists(target)) {
        // Pruning also happens here, so old files go even on starts that copy nothing.
        removeOldFiles();
        return nullptr;
    }
    // The partial copy is a hidden file with ".part" appended, so files() never counts it and it
    // is never taken for a finished backup.
    const QString partial =
        QDir(m_folder).filePath(QLatin1Char('.') + QFileInfo(target).fileName() + QLatin1String(".part"));
    QDir().mkpath(m_folder);
    QFile::remove(partial); // left by a copy that was cut short
    return std::unique_ptr<OnlineCopy>(new OnlineCopy(source, partial, target, *this));
}

void CatalogueBackup::removeOldFiles() const
{
    const QStringList present = files();
    // Keeps the first DaysKept names, newest first; with nine files the two oldest go. Files are
    // counted, so days without a run do not use up a place.
    for (qsizetype i = DaysKept; i < present.size(); ++i)
        QFile::remove(present.at(i));
}

OnlineCopy::OnlineCopy(sqlite3 *source, const QString &file, const QString &finalName,
                       const CatalogueBackup &backups)
    : m_file(file), m_finalName(finalName), m_backups(backups)
{
    // A null source gives a copy that is Failed from the start, so step() returns Failed at once
    // and no file is created.
    if (!source) {
        m_state = State::Failed;
        m_error = QStringLiteral("the catalogue is not open");
        return;
    }
    int result = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_destination,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE, nullptr);
    if (result == SQLITE_OK) {
        // Copies the "main" database of the source into the "main" database of the new file.
        m_backup = sqlite3_backup_init(m_destination, "main", source, "main");
        if (!m_backup)
            result = sqlite3_errcode(m_destination);
    }
    if (result != SQLITE_OK)
        fail(result);
}

// Only an unfinished copy is cleaned up here. Done and Failed copies have already closed their
// file and either renamed or removed it.
OnlineCopy::~OnlineCopy()
{
    if (m_state == State::Copying) {
        close();
        QFile::remove(m_file);
    }
}

OnlineCopy::State OnlineCopy::step(int pages)
{
    if (m_state != State::Copying)
        return m_state;
    // SQLITE_OK means pages remain and SQLITE_DONE means all are copied. Any other result, busy or
    // locked included, fails the copy and removes the partial file.
    const int result = sqlite3_backup_step(m_backup, pages);
    if (result == SQLITE_OK)
        return m_state; // more pages to go
    if (result != SQLITE_DONE) {
        fail(result);
        return m_state;
    }
    // backup_finish reports the outcome of the whole copy. The handle is freed whatever it
    // returns, so it is nulled before the check.
    const int finished = sqlite3_backup_finish(m_backup);
    m_backup = nullptr;
    if (finished != SQLITE_OK) {
        fail(finished);
        return m_state;
    }
    // The destination is closed before the rename, so the file is complete on disk when it takes
    // its final name.
    close();
    if (!QFile::rename(m_file, m_finalName)) {
        m_state = State::Failed;
        m_error = QStringLiteral("cannot rename %1 to %2").arg(m_file, m_finalName);
        QFile::remove(m_file);
        return m_state;
    }
    syncFolder(QFileInfo(m_finalName).absolutePath());
    // Pruning happens only after the new file is in place, so the count of kept files includes
    // today's copy.
    m_backups.removeOldFiles();
    m_state = State::Done;
    return m_state;
}

void OnlineCopy::fail(int result)
{
    m_state = State::Failed;
    m_error = QStringLiteral("cannot copy the catalogue to %1: %2")
                  .arg(m_file, sqliteMessage(m_destination, result));
    close();
    QFile::remove(m_file);
}

void OnlineCopy::close()
{
    // Each handle is nulled after it is closed, so a later close(), or the destructor after
    // fail(), closes nothing twice.
    if (m_backup) {
        sqlite3_backup_finish(m_backup);
        m_backup = nullptr;
    }
    if (m_destination) {
        sqlite3_close(m_destination);
        m_destination = nullptr;
    }
}
