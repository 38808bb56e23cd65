// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

struct sqlite3;
struct sqlite3_backup;
class OnlineCopy;

// Daily copies of the catalogue in a folder "backups" beside it: "backups/Pexo-2024-05-31.sqlite" holds
// the catalogue as it was when the program first started that day, before it wrote anything. The
// copies of the last seven days on which the program ran are kept; older ones are removed.
//
// The copy is made through SQLite's online backup from the connection that holds the catalogue open
// (a file copy of a live write-ahead-logged database can miss committed changes that are still in the
// log), written under a temporary name and renamed once complete, so a backup file is never partial.
class CatalogueBackup
{
public:
    static constexpr int DaysKept = 7;

    // `catalogueFile` is the catalogue's path; its folder gets the "backups" folder.
    explicit CatalogueBackup(const QString &catalogueFile);

    QString folder() const;
    QString fileFor(const QDate &day) const;

    // The backup files present, newest day first.
    QStringList files() const;

    // Starts the copy of the database that `source` has open as "main" into the file of `today`, to be
    // made a few pages at a time (OnlineCopy::step). Null when the day has its copy already. Once the
    // day has its copy, the files beyond the newest DaysKept go.
    std::unique_ptr<OnlineCopy> startDaily(sqlite3 *source, const QDate &today) const;

private:
    friend class OnlineCopy;
    void removeOldFiles() const;

    QString m_folder;
    QString m_baseName;
};

// One copy of a database through SQLite's online backup, made in steps so that the program stays
// responsive while it runs. The source must not be written until the copy is done: the copy would
// then take the change in too (finish() completes it at once for that). The copy goes to a file of
// its own and takes its final name only when complete; an unfinished copy is removed.
class OnlineCopy
{
public:
    enum class State
    {
        Copying,
        Done,
        Failed
    };

    ~OnlineCopy();
    OnlineCopy(const OnlineCopy &) = delete;
    OnlineCopy &operator=(const OnlineCopy &) = delete;

    // Copies up to `pages` more pages of the source (all that are left when negative).
    State step(int pages);
    State finish() { return step(-1); }
    State state() const { return m_state; }
    QString error() const { return m_error; }

private:
    friend class CatalogueBackup;
    OnlineCopy(sqlite3 *source, const QString &file, const QString &finalName,
               const CatalogueBackup &backups);
    void fail(int result);
    void close();

    sqlite3 *m_destination = nullptr;
    sqlite3_backup *m_backup = nullptr;
    QString m_file;
    QString m_finalName;
    CatalogueBackup m_backups; // whose old files go once the copy is done
    State m_state = State::Copying;
    QString m_error;
};
