// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/IconButton.h"

#include <QPainter>

IconButton::IconButton(QWidget *parent) : QAbstractButton(parent)
{
    // Keeps the arrow cursor over the button inside the line edit, and keeps clicks from taking
    // the focus away from the edit.
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
}

void IconButton::setIconOpacity(float value)
{
    // Repaints on every call but signals only on a real change.
    const bool changed = m_iconOpacity != value;
    m_iconOpacity = value;
    update();
    if (changed)
        emit iconOpacityChanged(value);
}

void IconButton::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    update();
}

void IconButton::paintEvent(QPaintEvent *)
{
    // Sizes in device-independent pixels, so that a high-DPI pixmap keeps its on-screen size.
    QRect pixmapRect(QPoint(), m_pixmap.deviceIndependentSize().toSize());
    pixmapRect.moveCenter(rect().center());

    QPainter painter(this);
    // Without autoHide the pixmap is always painted at full opacity, whatever iconOpacity holds.
    if (m_autoHide)
        painter.setOpacity(m_iconOpacity);
    painter.drawPixmap(pixmapRect, m_pixmap);
}
