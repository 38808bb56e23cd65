// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QLoggingCategory>
#include <algorithm>
#include <memory>

class QString;

Q_DECLARE_LOGGING_CATEGORY(lcIcons)

// One source of icons: a Windows icon file, a PE executable or library, a plain image or a theme icon.
// Icons are numbered from 0; every icon comes out as a square image with an alpha channel, 32 x 32
// unless another pixel size is asked for (64 x 64 for a screen at twice the density, for example).
class IconReader
{
public:
    static constexpr int IconSize = 32;
    static constexpr int MaxPixelSize = 256;

    virtual ~IconReader();

    // How many icons the source holds; 0 when it holds none or cannot be read.
    virtual int count() = 0;
    // Icon `index` at pixelSize() x pixelSize(), or a null image when there is no such icon or it is
    // broken.
    virtual QImage read(int index) = 0;

    int pixelSize() const { return m_pixelSize; }
    void setPixelSize(int size) { m_pixelSize = std::clamp(size, 1, MaxPixelSize); }

    // The reader for `path`, chosen by what the file contains, never by its name. A bare name (no "/")
    // that names no file is taken as an icon-theme name. Null when nothing at `path` can hold icons.
    static std::unique_ptr<IconReader> open(const QString &path);

protected:
    IconReader() = default;

private:
    Q_DISABLE_COPY_MOVE(IconReader)

    int m_pixelSize = IconSize;
};
