// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small file that a test writes for itself: a script, a fake program, a document.

#include <QByteArray>
#include <QFile>
#include <QString>

// Writes `bytes` to `path` (replacing it), readable and writable by the owner, and executable by the
// owner when asked; false when any of that failed.
inline bool writeFile(const QString &path, const QByteArray &bytes, bool executable)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(bytes);
    file.close();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    return file.setPermissions(permissions);
}
