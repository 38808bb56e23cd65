#pragma once

#include <QPixmap>
#include <QString>

// The icon number `iconIndex` of the file (or icon-theme name) `path`, at 32 x 32, or a null pixmap.
// A file without any icon writes the debug message "Failed to extract icon!"; an empty path or a
// negative index gives a null pixmap silently.
QPixmap extractIcon(const QString &path, int iconIndex);

// The number of icons that `path` holds (0 when none or unreadable), without any message.
int iconCount(const QString &path);
