// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CatalogueConnection.h"

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <sqlite3.h>

namespace {

Q_LOGGING_CATEGORY(lcStore, "pexo.store")

const char databaseFileName[] = "Pexo.sqlite";

// A catalogue that another program holds stays held: waiting long for it only delays the start.
QString busyTimeoutOption()
{
    return QStringLiteral("QSQLITE_BUSY_TIMEOUT=250");
}

bool isBusy(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// SQLite takes a one-byte file for an empty database and writes its own over it. A file that does not
// begin like an SQLite 3 database belongs to someone else and is not handed to SQLite at all.
bool isForeignFile(const QString &fileName)
{
    QFile file(fileName);
    if (file.size() == 0 || !file.open(QIODevice::ReadOnly))
        return false; // missing, empty or unreadable: SQLite creates it or says why it cannot
    static const char header[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                    'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    return file.read(sizeof header) != QByteArray::fromRawData(header, sizeof header);
}

// Bytes 18 and 19 of the header give the file format versions; 2 is write-ahead logging.
bool isWriteAheadLogged(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.at(18) == 2 && header.at(19) == 2;
}

// The two debug messages of a failed statement: the error, then the statement.
void logFailure(const QSqlQuery &query)
{
    qDebug().noquote() << query.lastError().text();
    qDebug().noquote() << query.lastQuery();
}

} // namespace

CatalogueConnection::CatalogueConnection()
{
    open();
}

CatalogueConnection::~CatalogueConnection()
{
    // Closing gives the exclusive lock on the file back and folds the write-ahead log into it; removing
    // the registration lets the next connection of this process take the default name cleanly.
    const QString connectionName = m_database.connectionName();
    m_database.close();
    m_database = QSqlDatabase();
    if (!connectionName.isEmpty() && QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);
}

QString CatalogueConnection::fileName()
{
    return QLatin1String(databaseFileName);
}

void CatalogueConnection::open()
{
    const QString fileName = CatalogueConnection::fileName();
    const QString shownName = QDir::current().absoluteFilePath(fileName);

    // SQLite would wait for ever on a FIFO and cannot use a folder: neither is handed to it.
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile()) {
        setUnavailable(info.isDir() ? tr("%1 is a folder, not a catalogue file.").arg(shownName)
                                    : tr("%1 is not a regular file.").arg(shownName),
                       QString());
        return;
    }
    if (isForeignFile(fileName)) {
        setUnavailable(
            tr("%1 is not a Pexo catalogue (not an SQLite database); it is left as it is.").arg(shownName),
            QString());
        return;
    }
    const bool hasContent = info.exists() && info.size() > 0;

    m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    m_database.setDatabaseName(fileName);
    m_database.setConnectOptions(busyTimeoutOption());
    if (!m_database.isValid() || !m_database.open()) {
        const QString detail = m_database.lastError().isValid() ? m_database.lastError().text() : QString();
        setUnavailable(
            info.exists()
                ? tr("%1 cannot be opened: %2").arg(shownName, m_database.lastError().driverText())
                : tr("%1 cannot be created here: %2").arg(shownName, m_database.lastError().driverText()),
            detail);
        return;
    }

    QSqlError failure;
    switch (prepareConnection(&failure)) {
    case Prepared::Ready:
        m_access = Access::Writable;
        createTables();
        m_foundContent = hasContent;
        return;
    case Prepared::Busy:
        m_database.close();
        setUnavailable(tr("%1 is in use by another program.").arg(shownName), failure.text());
        return;
    case Prepared::Failed:
        break;
    }

    // The catalogue cannot take changes here (a read-only file or folder, where the write-ahead log
    // cannot be made): it is still shown, read-only, rather than as an empty catalogue.
    QSqlError readOnlyFailure;
    if (hasContent && openReadOnly(&readOnlyFailure)) {
        m_access = Access::ReadOnly;
        m_accessProblem =
            tr("%1 is read-only (the file or its folder cannot be written): changes are not saved.")
                .arg(shownName);
        qCWarning(lcStore).noquote() << m_accessProblem;
        return;
    }
    m_database.close();
    if (isBusy(failure) || isBusy(readOnlyFailure))
        setUnavailable(tr("%1 is in use by another program.").arg(shownName), failure.text());
    else
        setUnavailable(tr("%1 cannot be opened: %2").arg(shownName, failure.driverText()), failure.text());
}

CatalogueConnection::Prepared CatalogueConnection::prepareConnection(QSqlError *failure)
{
    // Every change the user makes lives in this file, so a crash in the middle of a write must not be
    // able to damage it: a write-ahead log synced on each commit. The exclusive locking mode comes
    // before the switch to the log so that SQLite keeps the log index in memory (no -shm file).
    static const char *const pragmas[] = {
        "PRAGMA foreign_keys = OFF",
        "PRAGMA locking_mode = EXCLUSIVE",
        "PRAGMA journal_mode = WAL",
        "PRAGMA synchronous = FULL",
    };
    bool durable = false;
    for (const char *pragma : pragmas) {
        QSqlQuery query(m_database);
        if (!query.exec(QLatin1String(pragma))) {
            logFailure(query);
            if (!failure->isValid())
                *failure = query.lastError();
            // Waiting again on each further statement is what made a held catalogue take a minute.
            if (isBusy(query.lastError()))
                return Prepared::Busy;
            continue;
        }
        if (qstrcmp(pragma, "PRAGMA journal_mode = WAL") == 0)
            durable = query.next() && query.value(0).toString() == QLatin1String("wal");
    }
    // A file that SQLite could only open for reading switches to nothing and keeps no changes.
    sqlite3 *native = handle();
    if (durable && native && sqlite3_db_readonly(native, "main") == 0)
        return Prepared::Ready;
    if (!failure->isValid())
        *failure = QSqlError(QString(), QStringLiteral("attempt to write a readonly database"),
                             QSqlError::ConnectionError, QString::number(SQLITE_READONLY));
    return Prepared::Failed;
}

bool CatalogueConnection::openReadOnly(QSqlError *failure)
{
    // Read-only, SQLite would still create the index and log files of a file in write-ahead mode
    // wherever the folder lets it, and refuse the file where it does not; such a file is read as it
    // stands ("immutable"). A file with a rollback journal is read with the usual locks.
    QUrl uri = QUrl::fromLocalFile(QDir::current().absoluteFilePath(fileName()));
    uri.setQuery(isWriteAheadLogged(fileName()) ? QStringLiteral("immutable=1") : QStringLiteral("mode=ro"));
    m_database.close();
    m_database.setDatabaseName(uri.toString(QUrl::FullyEncoded));
    m_database.setConnectOptions(busyTimeoutOption() +
                                 QLatin1String(";QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    if (!m_database.open()) {
        *failure = m_database.lastError();
        return false;
    }
    QSqlQuery query(m_database);
    if (query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        return true;
    *failure = query.lastError();
    return false;
}

void CatalogueConnection::createTables()
{
    const QStringList tables = m_database.tables(QSql::Tables);
    bool categoryTableFailed = false;
    if (!tables.contains(QLatin1String("Category"))) {
        QSqlQuery query(m_database);
        if (!query.exec(
                QStringLiteral("CREATE TABLE IF NOT EXISTS Category (cat_id INTEGER NOT NULL PRIMARY KEY "
                               "ASC AUTOINCREMENT, position INTEGER NOT NULL, name varchar(128))"))) {
            logFailure(query);
            categoryTableFailed = true;
        }
    }
    if (!tables.contains(QLatin1String("RunItem")) && !categoryTableFailed) {
        QSqlQuery query(m_database);
        if (!query.exec(
                QStringLiteral("CREATE TABLE IF NOT EXISTS RunItem (ri_id INTEGER NOT NULL PRIMARY KEY ASC "
                               "AUTOINCREMENT, cat_id INTEGER NOT NULL, position INTEGER NOT NULL, "
                               "name varchar(128), filePath varchar(255), arguments varchar(255), "
                               "workingDirectory varchar(255), iconPath varchar(255), iconData blob, "
                               "FOREIGN KEY (cat_id) REFERENCES Category(cat_id))")))
            logFailure(query);
    }
}

void CatalogueConnection::setUnavailable(const QString &problem, const QString &detail)
{
    m_access = Access::Unavailable;
    m_accessProblem = problem;
    m_foundContent = false;
    qDebug() << "Fatal Error: Can't open required Database.";
    qDebug().noquote() << (detail.isEmpty() ? problem : detail);
}

sqlite3 *CatalogueConnection::handle() const
{
    if (!m_database.isValid() || !m_database.driver())
        return nullptr;
    const QVariant native = m_database.driver()->handle();
    if (!native.isValid() || qstrcmp(native.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(native.constData());
}
