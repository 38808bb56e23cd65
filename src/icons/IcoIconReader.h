// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "icons/IconImage.h"
#include "icons/IconReader.h"
#include "system/BoundedReader.h"

#include <QByteArrayView>

class QIODevice;

// A Windows icon (.ico) or cursor (.cur) file: one icon, drawn from the image closest to the pixel
// size asked for (32 x 32 unless asked otherwise), ranked as IconImage::rankEntries says.
class IcoIconReader final : public IconReader
{
public:
    explicit IcoIconReader(std::unique_ptr<QIODevice> device);
    ~IcoIconReader() override;

    // Whether `header`, the first bytes of a file, starts an icon directory.
    static bool canRead(QByteArrayView header);

    int count() override;
    QImage read(int index) override;

private:
    bool load();

    std::unique_ptr<QIODevice> m_device;
    BoundedReader m_bytes;
    bool m_loaded = false;
    QList<IconImage::Entry> m_entries;
};
