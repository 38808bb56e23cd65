// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Writes a Windows shortcut made by the fixtures' MS-SHLLINK writer to a file, for tests that need a
// shortcut of their own at run time.

#include "../data/shortcuts/LnkWriter.h"

#include <QByteArray>
#include <QFile>
#include <QString>

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline bool writeLnkFile(const QString &path, const LnkContents &contents)
{
    const std::vector<uint8_t> bytes = writeLnk(contents);
    return writeBytes(path,
                      QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
}
