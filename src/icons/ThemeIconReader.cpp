// SPDX-License-Identifier: GPL-3.0-or-later
#include "icons/ThemeIconReader.h"

#include "icons/IconImage.h"

#include <QIcon>
#include <QPixmap>

ThemeIconReader::ThemeIconReader(const QString &name) : m_name(name) {}

ThemeIconReader::~ThemeIconReader() = default;

int ThemeIconReader::count()
{
    return QIcon::hasThemeIcon(m_name) ? 1 : 0;
}

QImage ThemeIconReader::read(int index)
{
    if (index != 0 || !QIcon::hasThemeIcon(m_name))
        return {};
    // At device pixel ratio 1: the caller asks for the pixels it needs, whatever the screen.
    const QPixmap pixmap = QIcon::fromTheme(m_name).pixmap(QSize(pixelSize(), pixelSize()), 1.0);
    return IconImage::fitToIconSize(pixmap.toImage(), pixelSize());
}
