// SPDX-License-Identifier: GPL-3.0-or-later
#include "icons/extractIcon.h"

#include "icons/IconLocation.h"
#include "icons/IconReader.h"

#include <QDebug>
#include <algorithm>

QPixmap extractIcon(const QString &path, int iconIndex, qreal devicePixelRatio)
{
    // A negative index or one past the count yields a null pixmap; only a source with no icons is
    // logged.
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
    // The ratio is kept within 1..256/32 = 8. For example, 1.5 asks for 48 x 48 pixels and 10 is
    // clamped to 256.
    const qreal ratio =
        std::clamp(devicePixelRatio, 1.0, qreal(IconReader::MaxPixelSize) / IconReader::IconSize);
    reader->setPixelSize(qRound(IconReader::IconSize * ratio));
    // Every icon keeps an alpha channel, also one that happens to be opaque.
    QPixmap icon = QPixmap::fromImage(reader->read(iconIndex), Qt::NoOpaqueDetection);
    if (!icon.isNull())
        icon.setDevicePixelRatio(qreal(icon.width()) / IconReader::IconSize);
    return icon;
}

int iconCount(const QString &path)
{
    const std::unique_ptr<IconReader> reader = IconReader::open(path);
    return reader ? reader->count() : 0;
}

QPixmap storedIcon(const QString &iconLocation)
{
    if (iconLocation.isEmpty())
        return QPixmap();
    const IconLocation location = IconLocation::parse(iconLocation);
    // Stored locations use the strict parse, so "x.dll:abc" is taken as the whole path with index
    // 0.
    return extractIcon(location.path, location.index, StoredIconRatio);
}
