// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SettingsFile.h"

#include <QFile>
#include <QFileInfo>

namespace SettingsFile {

bool isReadable(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() <= MaxBytes;
}

bool prepareForWriting(const QString &path)
{
    const QFileInfo info(path);
    // A missing path or a readable file is written over in place; only an unreadable non-folder is
    // removed first.
    if (!info.exists() || isReadable(path))
        return true;
    if (info.isDir())
        return false;
    return QFile::remove(path);
}

} // namespace SettingsFile
