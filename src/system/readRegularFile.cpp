// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/readRegularFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

bool readRegularFile(const QString &path, qint64 maximumSize, QByteArray *bytes)
{
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    const qint64 size = file.size();
    if (!file.open(QIODevice::ReadOnly) || size > maximumSize)
        return false;
    // A buffer of the file's size, not of the limit: a read of the limit allocates (and gives back) that
    // much memory for every small file. One byte more tells whether the file has grown since its size
    // was taken; if so, the rest is read up to the limit.
    *bytes = file.read(size + 1);
    if (bytes->size() > size)
        bytes->append(file.read(maximumSize + 1 - bytes->size()));
    return bytes->size() <= maximumSize;
}
