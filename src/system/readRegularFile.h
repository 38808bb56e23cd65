// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

class QByteArray;
class QString;

// Reads the whole of a regular file that holds at most `maximumSize` bytes into `bytes`. Anything else
// is refused unread: a FIFO or a device would block or never end, and a file over the size is not
// what the caller expects to find there.
bool readRegularFile(const QString &path, qint64 maximumSize, QByteArray *bytes);
