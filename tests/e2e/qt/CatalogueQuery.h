// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reads of the catalogue through the running program's own connection, for checks of what it stored.

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace CatalogueQuery {

// Every row of the result, each a list of its columns; empty when the query fails.
inline QList<QVariantList> rows(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database());
    QList<QVariantList> result;
    if (!query.exec(sql))
        return result;
    while (query.next()) {
        QVariantList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << query.value(i);
        result << values;
    }
    return result;
}

// The first row's columns; empty when there is none.
inline QVariantList row(const QString &sql)
{
    return rows(sql).value(0);
}

// The first column of the first row as a number; -1 when there is none.
inline int number(const QString &sql)
{
    const QVariantList values = row(sql);
    return values.isEmpty() ? -1 : values.first().toInt();
}

} // namespace CatalogueQuery
