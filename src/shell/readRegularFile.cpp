#include "shell/readRegularFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

bool readRegularFile(const QString &path, qint64 maximumSize, QByteArray *bytes)
{
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumSize)
        return false;
    // The file may have grown since its size was taken.
    *bytes = file.read(maximumSize + 1);
    return bytes->size() <= maximumSize;
}
