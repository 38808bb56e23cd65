// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "icons/IconReader.h"

class QIODevice;

// Any image that Qt can decode (PNG, SVG, XPM, BMP, JPEG, GIF, ...): one icon, the whole picture
// scaled to fit the pixel size.
class ImageIconReader final : public IconReader
{
public:
    explicit ImageIconReader(std::unique_ptr<QIODevice> device);
    ~ImageIconReader() override;

    // Whether `device` holds an image by its content. Icon and cursor files are left to
    // IcoIconReader, files too large to be an icon are refused unread.
    static bool canRead(QIODevice *device);

    int count() override;
    QImage read(int index) override;

private:
    std::unique_ptr<QIODevice> m_device;
};
