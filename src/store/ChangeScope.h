// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

class CatalogueWriter;

// One transaction on the catalogue for as long as the object lives: the constructor begins it
// (exclusively, after the day's backup), commit() makes it last, and a scope left without commit rolls
// it back. No way out of a write (an early return, a failed statement) can then leave a transaction
// open behind it, where the next write's "BEGIN" would fail, or commit half of a change.
//
// A scope opened while another one is open joins it: its statements go into the outer transaction, its
// commit only says whether the outer one still stands, and leaving it without commit fails the outer
// one. That is how the store's operations, each with a scope of its own, make up one change of the
// user's when they run inside the change's scope.
class ChangeScope
{
    Q_DISABLE_COPY_MOVE(ChangeScope)

public:
    // What a failed statement does to the transaction.
    enum class OnFailedStatement
    {
        // A change of the user's, made of several writes: it fails the whole change, and later writes
        // of the change are skipped (SQLite may already have rolled it back by itself, as it does on a
        // full disk: a later statement would then be committed on its own, the change half written).
        FailChange,
        // One operation of the store: the operation decides whether a failed statement rolls it back.
        LeaveToOperation,
    };

    // A catalogue that takes no changes opens no transaction, and the writer says so (writeRefused).
    explicit ChangeScope(CatalogueWriter &writer,
                         OnFailedStatement onFailedStatement = OnFailedStatement::FailChange);
    ~ChangeScope();

    // Whether statements may go into the transaction: it has begun (the outer one, for a scope that
    // joined one) and has not failed.
    bool isOpen() const;
    // Commits the transaction, or rolls it back when it has failed; false when the change is not in the
    // file. A scope that joined another one only says whether the outer one still stands.
    bool commit();
    // Why the transaction could not begin, in SQLite's words; empty when it began or was refused because
    // the catalogue takes no changes.
    QString beginError() const { return m_beginError; }

private:
    friend class CatalogueWriter;

    bool failsOnAnyStatement() const { return m_onFailedStatement == OnFailedStatement::FailChange; }
    void rollBack();

    CatalogueWriter &m_writer;
    ChangeScope *const m_outer; // the scope whose transaction this one joined; null when it has its own
    const OnFailedStatement m_onFailedStatement;
    bool m_open = false; // its own transaction has begun and is not committed or rolled back yet
    bool m_failed = false;
    bool m_committed = false;
    QString m_beginError;
};
