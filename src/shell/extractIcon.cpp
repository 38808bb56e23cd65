/*
 * Both functions open the path through IconReader; extractIcon also checks the index against the
 * reader's count and turns that icon into a pixmap, while iconCount returns only the count.
 */
#include "shell/extractIcon.h"

#include "shell/IconReader.h"

#include <QDebug>

QPixmap extractIcon(const QString &path, int iconIndex)
{
    if (path.isEmpty() || iconIndex < 0)
        return QPixmap();
    const std::unique_ptr<IconReader> reader = IconReader::open(path);
    const int count = reader ? reader->count() : 0;
    if (count == 0) {
        qDebug("Failed to extract icon!");
        return QPixmap();
    }
    if (iconIndex >= count)
        return QPixmap();
    // Every icon keeps an alpha channel, also one that happens to be opaque.
    return QPixmap::fromImage(reader->read(iconIndex), Qt::NoOpaqueDetection);
}

int iconCount(const QString &path)
{
    const std::unique_ptr<IconReader> reader = IconReader::open(path);
    return reader ? reader->count() : 0;
}
