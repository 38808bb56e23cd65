#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

struct sqlite3;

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

    // Copies the database that `source` has open as "main" into the file of `today`, unless that file
    // exists already, then removes the files beyond the newest DaysKept. False with a reason when no
    // copy could be made.
    bool takeDaily(sqlite3 *source, const QDate &today, QString *error) const;

    // Copies the database that `source` has open as "main" into `target`, a file that does not exist yet.
    static bool copyDatabase(sqlite3 *source, const QString &target, QString *error);

private:
    void removeOldFiles() const;

    QString m_folder;
    QString m_baseName;
};
