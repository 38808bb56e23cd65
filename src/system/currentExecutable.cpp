// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/currentExecutable.h"

#include <QFile>
#include <QFileInfo>
#include <climits>
#include <unistd.h>

QString currentExecutablePath()
{
    char buffer[PATH_MAX + 1];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return QString();
    QString path = QFile::decodeName(QByteArray(buffer, length));
    // The kernel marks a file that was deleted or replaced (a rebuild) after the start.
    const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted) && !QFileInfo::exists(path))
        path.chop(deleted.size());
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}
