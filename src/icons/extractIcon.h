// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QString>

// The highest screen density that icons are kept for: the catalogue stores each icon at this ratio
// (a 64 x 64 image drawn at 32 x 32), so that it is sharp on such a screen without its source.
constexpr qreal StoredIconRatio = 2.0;

// The icon number `iconIndex` of the file (or icon-theme name) `path`, drawn at 32 x 32 logical pixels:
// a pixmap of 32 x 32 times `devicePixelRatio` pixels that carries that ratio, or a null pixmap.
// A file without any icon writes the debug message "Failed to extract icon!"; an empty path or a
// negative index gives a null pixmap silently.
QPixmap extractIcon(const QString &path, int iconIndex, qreal devicePixelRatio = 1.0);

// The number of icons that `path` holds (0 when none or unreadable), without any message.
int iconCount(const QString &path);

// The icon that the catalogue stores for an icon location ("file" or "file:index"): drawn at
// StoredIconRatio, null for an empty location or a file without that icon.
QPixmap storedIcon(const QString &iconLocation);
