// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/BackupSchedule.h"

#include "store/CatalogueBackup.h"
#include "store/CatalogueConnection.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcStore, "pexo.store")

} // namespace

// Only a writable catalogue in which this start found content owes a copy. A new or read-only
// catalogue never starts one.
BackupSchedule::BackupSchedule(const CatalogueConnection &catalogue, const QDate &today)
    : m_catalogue(catalogue), m_today(today), m_due(catalogue.isWritable() && catalogue.foundContent())
{}

// An unfinished copy reads from the connection: the schedule goes before the connection closes.
BackupSchedule::~BackupSchedule() = default;

bool BackupSchedule::takeNow()
{
    // continueBy(-1) copies all remaining pages and returns false once nothing is left. The result
    // is true unless an error was recorded, which also covers no copy being due. Once a copy has
    // failed, every later call returns false.
    return !continueBy(-1) && m_error.isEmpty();
}

bool BackupSchedule::continueBy(int pages)
{
    if (!m_due)
        return false;
    if (!m_copy) {
        m_copy = CatalogueBackup(CatalogueConnection::fileName()).startDaily(m_catalogue.handle(), m_today);
        if (!m_copy) {
            m_due = false; // the day has its copy
            return false;
        }
    }
    // A copy that is done or failed is dropped, and m_due is cleared, so this start makes no
    // second attempt.
    if (m_copy->step(pages) == OnlineCopy::State::Copying)
        return true;
    if (m_copy->state() == OnlineCopy::State::Failed) {
        m_error = m_copy->error();
        qCWarning(lcStore).noquote() << "No backup of the catalogue was made:" << m_error;
    }
    m_copy.reset();
    m_due = false;
    return false;
}
