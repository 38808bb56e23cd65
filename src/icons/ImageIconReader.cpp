// SPDX-License-Identifier: GPL-3.0-or-later
#include "icons/ImageIconReader.h"

#include "icons/IconImage.h"

#include <QIODevice>
#include <QImageReader>

namespace {

// No picture meant as an icon comes near these; a photo or a hostile header does.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;
constexpr int MaxDimension = 8192;
constexpr qint64 MaxPixels = 16 * 1024 * 1024;

bool isIconFormat(const QByteArray &format)
{
    return format == "ico" || format == "cur";
}

} // namespace

ImageIconReader::ImageIconReader(std::unique_ptr<QIODevice> device) : m_device(std::move(device)) {}

ImageIconReader::~ImageIconReader() = default;

bool ImageIconReader::canRead(QIODevice *device)
{
    if (!device || device->isSequential() || device->size() > MaxFileSize)
        return false;
    const QByteArray format = QImageReader::imageFormat(device);
    return !format.isEmpty() && !isIconFormat(format);
}

int ImageIconReader::count()
{
    return canRead(m_device.get()) ? 1 : 0;
}

QImage ImageIconReader::read(int index)
{
    if (index != 0 || !m_device->seek(0))
        return {};
    QImageReader reader(m_device.get());
    reader.setDecideFormatFromContent(true);
    if (isIconFormat(reader.format()))
        return {};
    const QSize size = reader.size();
    const QSize square(pixelSize(), pixelSize());
    if (size.isValid()) {
        // A drawing renders at any size for the same cost; a bitmap decodes at its full size first.
        const bool vector = reader.format().startsWith("svg");
        if (!vector && (size.width() > MaxDimension || size.height() > MaxDimension ||
                        qint64(size.width()) * size.height() > MaxPixels))
            return {};
        // Vector images and JPEG render straight at the target size.
        if (reader.supportsOption(QImageIOHandler::ScaledSize))
            reader.setScaledSize(size.scaled(square, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    return IconImage::fitToIconSize(reader.read(), pixelSize());
}
