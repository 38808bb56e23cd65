// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <memory>

class CatalogueConnection;
class OnlineCopy;

// When the day's backup of the catalogue is taken; CatalogueBackup makes the copy. A catalogue that
// this start found with content owes the day its copy. The copy is taken in slices while the program
// is idle, or all at once before the first write, so that it always holds the catalogue as this start
// found it; a write never waits for more than what is left of it.
class BackupSchedule
{
    Q_DISABLE_COPY_MOVE(BackupSchedule)

public:
    // `today` names the copy: the day of this start.
    BackupSchedule(const CatalogueConnection &catalogue, const QDate &today);
    ~BackupSchedule();

    // Takes the copy due from this start, or completes it if it is under way; every write calls this
    // first. False when the copy was due and failed.
    bool takeNow();
    // Goes on with the copy due from this start by up to `pages` pages (all that are left when
    // negative), so that it can be taken between events; true while there is more to copy.
    bool continueBy(int pages);

private:
    const CatalogueConnection &m_catalogue;
    const QDate m_today;
    bool m_due;
    std::unique_ptr<OnlineCopy> m_copy; // the copy under way, if it is taken in slices
    QString m_error;
};
