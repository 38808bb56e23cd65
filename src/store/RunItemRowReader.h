// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

class QSqlDatabase;
class RunItem;

// Reads every row of the RunItem table in one pass through SQLite's own interface, on the connection
// that the SQL module opened; the load and the export both read the table here. The SQL module turns
// every column of every row into a variant and every text into UTF-16 through SQLite's converter first,
// which took most of the time of loading a large catalogue; this reads the same values straight from
// the statement. Columns are found by name, so that a table of another shape (a file written by another
// tool) still gives its rows, a missing column as an empty value. Each row becomes a new RunItem (the
// icon kept as encoded bytes, see RunItem::setEncodedIcon) handed to `take`, which owns it.
//
// Returns false, having read nothing, when the connection is not an SQLite one or the table cannot be
// read, with SQLite's reason in `error` when given. A failed statement is logged with the statement;
// rows read before a failure that ends the pass are kept.
bool readRunItemRows(const QSqlDatabase &database, const std::function<void(RunItem *)> &take,
                     QString *error = nullptr);
