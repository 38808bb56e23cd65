// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/RunItemRowReader.h"

#include "store/RunItem.h"

#include <QByteArray>
#include <QDebug>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace {

QString textAt(sqlite3_stmt *statement, int column)
{
    // The text first, then its length, as SQLite asks.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    if (!text)
        return QString();
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

} // namespace

bool readRunItemRows(const QSqlDatabase &database, const std::function<void(RunItem *)> &take)
{
    // The SQLite driver hands out its connection as a "sqlite3*"; the driver of the system's Qt links the
    // system's SQLite, the library linked here.
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        return false;
    sqlite3_stmt *statement = nullptr;
    static const char query[] =
        "SELECT ri_id, cat_id, position, name, filePath, arguments, workingDirectory, "
        "iconPath, iconData FROM RunItem";
    if (sqlite3_prepare_v2(connection, query, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    int status = SQLITE_OK;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        auto *item = new RunItem;
        item->setId(sqlite3_column_int(statement, 0));
        item->setCategoryId(sqlite3_column_int(statement, 1));
        item->setPosition(sqlite3_column_int(statement, 2));
        item->setName(textAt(statement, 3));
        item->setFilePath(textAt(statement, 4));
        item->setArguments(textAt(statement, 5));
        item->setWorkingDirectory(textAt(statement, 6));
        item->setIconPath(textAt(statement, 7));
        const void *icon = sqlite3_column_blob(statement, 8);
        const int iconBytes = sqlite3_column_bytes(statement, 8);
        if (icon && iconBytes > 0)
            item->setEncodedIcon(QByteArray(static_cast<const char *>(icon), iconBytes));
        take(item);
    }
    if (status != SQLITE_DONE) {
        // The two debug messages of a failed statement: the error, then the statement.
        qDebug().noquote() << QString::fromUtf8(sqlite3_errmsg(connection));
        qDebug().noquote() << QLatin1String(query);
    }
    sqlite3_finalize(statement);
    return true;
}
