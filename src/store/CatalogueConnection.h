// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QString>

class QSqlError;
struct sqlite3;

// The one connection to the catalogue file "Pexo.sqlite" in the current working directory, and what the
// program may do with it. Whatever keeps the catalogue from being used (a folder or FIFO in its place, a
// file of someone else's, a file another program holds, a file or folder that cannot be written) is
// found here, once, at the start: everything that reads or writes later only asks for the access class.
// Opening is also where every commit is made to survive a crash (write-ahead log, full sync).
class CatalogueConnection
{
    Q_DECLARE_TR_FUNCTIONS(CatalogueConnection)
    Q_DISABLE_COPY_MOVE(CatalogueConnection)

public:
    // What the program may do with the catalogue it was given.
    enum class Access
    {
        Writable,
        ReadOnly,    // its items can be read and shown, every change is refused
        Unavailable, // nothing can be read or written
    };

    CatalogueConnection();
    ~CatalogueConnection();

    // The catalogue file, as the program opens it.
    static QString fileName();

    Access access() const { return m_access; }
    bool isWritable() const { return m_access == Access::Writable; }
    // Why the catalogue is read-only or unavailable, in words for the user; empty when it is writable.
    QString accessProblem() const { return m_accessProblem; }
    // Whether the file held a catalogue when it was opened for writing (rather than being made now).
    bool foundContent() const { return m_foundContent; }

    // Statements on a connection that never opened would only make the SQL module warn; they fail all
    // the same, so they are not attempted.
    bool isOpen() const { return m_database.isValid() && m_database.isOpen(); }
    const QSqlDatabase &database() const { return m_database; }
    // SQLite's own handle of the connection (for its backup), null when there is none.
    sqlite3 *handle() const;

private:
    enum class Prepared
    {
        Ready,
        Busy,
        Failed
    };

    void open();
    Prepared prepareConnection(QSqlError *failure);
    bool openReadOnly(QSqlError *failure);
    void createTables();
    void setUnavailable(const QString &problem, const QString &detail);

    QSqlDatabase m_database;
    Access m_access = Access::Unavailable;
    QString m_accessProblem;
    bool m_foundContent = false;
};
