// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A borderless button that paints nothing but its pixmap, for use inside a line edit. While autoHide is
// on the pixmap is painted with iconOpacity, which the owning line edit animates.
class IconButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(float iconOpacity READ iconOpacity WRITE setIconOpacity NOTIFY iconOpacityChanged)
    Q_PROPERTY(bool autoHide READ hasAutoHide WRITE setAutoHide)
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap)

public:
    explicit IconButton(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(IconButton)

    float iconOpacity() const { return m_iconOpacity; }
    void setIconOpacity(float value);

    bool hasAutoHide() const { return m_autoHide; }
    void setAutoHide(bool autoHide) { m_autoHide = autoHide; }

    QPixmap pixmap() const { return m_pixmap; }
    void setPixmap(const QPixmap &pixmap);

signals:
    void iconOpacityChanged(float value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    float m_iconOpacity = 1.0f;
    bool m_autoHide = false;
    QPixmap m_pixmap;
};
