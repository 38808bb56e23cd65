// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ChangeScope.h"

#include "store/CatalogueWriter.h"

#include <QSqlQuery>

ChangeScope::ChangeScope(CatalogueWriter &writer, OnFailedStatement onFailedStatement)
    : m_writer(writer), m_outer(writer.m_change), m_onFailedStatement(onFailedStatement)
{
    if (m_outer)
        return; // joins the outer transaction
    m_writer.m_change = this;
    if (!m_writer.checkWritable()) {
        m_failed = true;
        // The user's change says why it was not made; a single operation is only refused.
        if (failsOnAnyStatement())
            m_writer.m_lastWriteError = m_writer.refusalReason();
        return;
    }
    m_open = m_writer.beginExclusiveTransaction(&m_beginError);
    if (!m_open)
        m_failed = true;
}

ChangeScope::~ChangeScope()
{
    if (m_outer) {
        if (!m_committed)
            m_outer->m_failed = true; // the whole change goes back when it ends
        return;
    }
    if (m_open)
        rollBack();
    m_writer.m_change = nullptr;
}

bool ChangeScope::isOpen() const
{
    if (m_outer)
        return m_outer->isOpen();
    return m_open && !m_failed;
}

// A commit that fails must not pass for success, and must not leave the connection inside the
// transaction, where the next operation's statements would join it and its "BEGIN" would fail.
bool ChangeScope::commit()
{
    m_committed = true;
    if (m_outer)
        return !m_outer->m_failed; // the change commits as a whole
    if (!m_open)
        return false;
    if (!m_failed) {
        QSqlQuery query(m_writer.database());
        if (query.exec(QStringLiteral("COMMIT"))) {
            m_open = false;
            return true;
        }
        m_writer.logFailure(query);
        m_failed = true;
    }
    rollBack();
    return false;
}

void ChangeScope::rollBack()
{
    // SQLite may already have rolled back on its own (I/O error, full disk); then there is nothing to do.
    QSqlQuery query(m_writer.database());
    query.exec(QStringLiteral("ROLLBACK"));
    m_open = false;
}
