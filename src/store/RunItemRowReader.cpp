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

const char statementText[] = "SELECT * FROM RunItem";

// The columns the rows are made of, in the order the values are taken.
enum Column
{
    Id,
    CategoryId,
    Position,
    Name,
    FilePath,
    Arguments,
    WorkingDirectory,
    IconPath,
    IconData,
    ColumnCount
};

const char *const columnNames[ColumnCount] = {
    "ri_id",     "cat_id",           "position", "name",     "filePath",
    "arguments", "workingDirectory", "iconPath", "iconData",
};

// Each column's place in the result, looked up once per statement rather than once per row; -1 for a
// column the table does not have. Names compare as SQLite compares them, without regard to case.
struct ColumnPlaces
{
    explicit ColumnPlaces(sqlite3_stmt *statement)
    {
        const int count = sqlite3_column_count(statement);
        for (int column = 0; column < ColumnCount; ++column) {
            place[column] = -1;
            for (int index = 0; index < count; ++index) {
                if (sqlite3_stricmp(sqlite3_column_name(statement, index), columnNames[column]) == 0) {
                    place[column] = index;
                    break;
                }
            }
        }
    }

    int place[ColumnCount];
};

QString textAt(sqlite3_stmt *statement, int column)
{
    if (column < 0)
        return QString();
    // The text first, then its length, as SQLite asks.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    if (!text)
        return QString();
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

int intAt(sqlite3_stmt *statement, int column)
{
    return column < 0 ? 0 : sqlite3_column_int(statement, column);
}

// The two debug messages of a failed statement: the error, then the statement.
QString logFailure(sqlite3 *connection)
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(connection));
    qDebug().noquote() << message;
    qDebug().noquote() << QLatin1String(statementText);
    return message;
}

} // namespace

bool readRunItemRows(const QSqlDatabase &database, const std::function<void(RunItem *)> &take, QString *error)
{
    // The SQLite driver hands out its connection as a "sqlite3*"; the driver of the system's Qt links the
    // system's SQLite, the library linked here.
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    sqlite3 *connection = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                              ? *static_cast<sqlite3 *const *>(handle.constData())
                              : nullptr;
    if (!connection) {
        if (error)
            *error = QStringLiteral("the catalogue is not open");
        return false;
    }
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(connection, statementText, -1, &statement, nullptr) != SQLITE_OK) {
        const QString message = logFailure(connection);
        if (error)
            *error = message;
        sqlite3_finalize(statement);
        return false;
    }
    const ColumnPlaces columns(statement);
    const int *place = columns.place;
    int status = SQLITE_OK;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        auto *item = new RunItem;
        item->setId(intAt(statement, place[Id]));
        item->setCategoryId(intAt(statement, place[CategoryId]));
        item->setPosition(intAt(statement, place[Position]));
        item->setName(textAt(statement, place[Name]));
        item->setFilePath(textAt(statement, place[FilePath]));
        item->setArguments(textAt(statement, place[Arguments]));
        item->setWorkingDirectory(textAt(statement, place[WorkingDirectory]));
        item->setIconPath(textAt(statement, place[IconPath]));
        if (place[IconData] >= 0) {
            const void *icon = sqlite3_column_blob(statement, place[IconData]);
            const int iconBytes = sqlite3_column_bytes(statement, place[IconData]);
            if (icon && iconBytes > 0)
                item->setEncodedIcon(QByteArray(static_cast<const char *>(icon), iconBytes));
        }
        take(item);
    }
    if (status != SQLITE_DONE)
        logFailure(connection);
    sqlite3_finalize(statement);
    return true;
}
