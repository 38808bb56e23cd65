// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QSqlDatabase;
class RunItem;

// Reads every row of the RunItem table in one pass through SQLite's own interface, on the connection
// that the SQL module opened. The SQL module turns every column of every row into a variant and every
// text into UTF-16 through SQLite's converter first, which took most of the time of loading a large
// catalogue; this reads the same values straight from the statement. Each row becomes a new RunItem
// (the icon kept as encoded bytes, see RunItem::setEncodedIcon) handed to `take`, which owns it.
// Returns false, having read nothing, when the connection is not an SQLite one or the statement cannot
// be prepared (a table of another shape): the caller then reads the table through the SQL module.
bool readRunItemRows(const QSqlDatabase &database, const std::function<void(RunItem *)> &take);
