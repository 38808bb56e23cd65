// SPDX-License-Identifier: GPL-3.0-or-later
#include "icons/IconImage.h"

#include "icons/IconReader.h"
#include "system/BoundedReader.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace IconImage {

namespace {

constexpr int IconDirSize = 6;
constexpr quint32 BitmapInfoHeaderSize = 40;
// BITMAPV5HEADER is 124 bytes; anything far beyond is not a bitmap header.
constexpr quint32 MaxBitmapHeaderSize = 1024;
constexpr int MaxIconBitmapDimension = 256;
// The eight-byte PNG signature; it contains no zero byte, so the C-string startsWith in decode
// compares all eight.
const char PngSignature[] = "\x89PNG\r\n\x1a\n";

// Uses the directory's bit count when given; otherwise the smallest depth whose colours cover
// colourCount, capped at 8. Example: 16 colours give 4, 17 give 5, and 0 gives 0.
int depthOf(const Entry &entry)
{
    if (entry.bitCount > 0)
        return entry.bitCount;
    if (entry.colourCount <= 0)
        return 0;
    int depth = 1;
    while (depth < 8 && (1 << depth) < entry.colourCount)
        ++depth;
    return depth;
}

// Builds a one-image .ico in memory, with the directory, one entry and the image at offset
// IconDirSize + EntrySize, so Qt's ICO reader can decode a single chosen entry.
QByteArray iconFile(const Entry &entry, const QByteArray &image)
{
    QByteArray file(IconDirSize + EntrySize, '\0');
    char *d = file.data();
    qToLittleEndian<quint16>(1, d + 2); // type: icon
    qToLittleEndian<quint16>(1, d + 4); // one entry
    d += IconDirSize;
    // Sizes of 256 or more are written as 0, the value parseEntry reads back as 256.
    d[0] = char(entry.width >= 256 ? 0 : entry.width);
    d[1] = char(entry.height >= 256 ? 0 : entry.height);
    d[2] = char(entry.colourCount >= 256 ? 0 : entry.colourCount);
    qToLittleEndian<quint16>(1, d + 4);
    qToLittleEndian<quint16>(quint16(entry.bitCount), d + 6);
    qToLittleEndian<quint32>(quint32(image.size()), d + 8);
    qToLittleEndian<quint32>(quint32(IconDirSize + EntrySize), d + 12);
    file += image;
    return file;
}

// A PNG entry: only its IHDR size is checked; the PNG decoder handles the rest.
QByteArray wrapPng(const QByteArray &image)
{
    // Needs the 8-byte signature, the IHDR chunk's length and type at bytes 8 to 15, and its width
    // and height at 16 to 23: 24 bytes.
    if (image.size() < 24 || image.mid(12, 4) != "IHDR")
        return {};
    const quint32 width = qFromBigEndian<quint32>(image.constData() + 16);
    const quint32 height = qFromBigEndian<quint32>(image.constData() + 20);
    if (width == 0 || height == 0 || width > quint32(MaxDimension) || height > quint32(MaxDimension))
        return {};
    Entry entry;
    entry.width = int(width);
    entry.height = int(height);
    entry.bitCount = 32;
    return iconFile(entry, image);
}

// A DIB entry: header, colour table, colour bitmap and AND mask, every size checked against the
// bytes at hand. The header is cut to the 40-byte BITMAPINFOHEADER that Qt's reader expects.
QByteArray wrapBitmap(const QByteArray &image)
{
    if (quint32(image.size()) < BitmapInfoHeaderSize)
        return {};
    const char *d = image.constData();
    const quint32 headerSize = readLe32(d);
    const qint32 width = qint32(readLe32(d + 4));
    const qint32 doubleHeight = qint32(readLe32(d + 8));
    const int bitCount = readLe16(d + 14);
    const quint32 compression = readLe32(d + 16);
    const quint32 coloursUsed = readLe32(d + 32);
    // The header size must reach the 40-byte minimum, stay within MaxBitmapHeaderSize and fit
    // inside the image.
    if (headerSize < BitmapInfoHeaderSize || headerSize > MaxBitmapHeaderSize ||
        headerSize > quint32(image.size()))
        return {};
    // The height counts the colour bitmap and the mask together.
    const qint32 height = doubleHeight / 2;
    // Example: a 32 x 32 icon stores 64, halved to 32; a stored value below 2 halves to under 1
    // and fails.
    if (width < 1 || width > MaxIconBitmapDimension || height < 1 || height > MaxIconBitmapDimension)
        return {};
    if (compression != 0) // BI_RGB only: Qt's reader knows no other
        return {};
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return {};
    quint32 colours = 0;
    if (bitCount <= 8) {
        // A zero colours-used field means the full palette. Example: 4 bits with 0 gives 16
        // colours, 64 bytes of table.
        colours = coloursUsed ? coloursUsed : (1u << bitCount);
        if (colours > 256)
            return {};
    }
    // Rows are padded to 4 bytes. Example: 32 wide at 4 bits is 16 bytes a row with a 4-byte mask
    // row, so 32 x 32 needs 40 + 64 + 20 * 32 = 744 bytes.
    const quint64 colourStride = ((quint64(width) * quint64(bitCount) + 31) / 32) * 4;
    const quint64 maskStride = ((quint64(width) + 31) / 32) * 4;
    const quint64 needed =
        quint64(headerSize) + quint64(colours) * 4 + (colourStride + maskStride) * quint64(height);
    if (needed > quint64(image.size()))
        return {};

    QByteArray bitmap = image.left(qsizetype(needed));
    // `needed` counted the full header, so after the cut the colour table follows the 40 bytes
    // directly and the size field must say 40.
    if (headerSize > BitmapInfoHeaderSize) {
        bitmap.remove(BitmapInfoHeaderSize, qsizetype(headerSize - BitmapInfoHeaderSize));
        qToLittleEndian<quint32>(BitmapInfoHeaderSize, bitmap.data());
    }
    Entry entry;
    entry.width = width;
    entry.height = height;
    entry.colourCount = int(colours);
    entry.bitCount = bitCount;
    return iconFile(entry, bitmap);
}

} // namespace

// A width or height byte of 0 means 256; a colour byte of 0 stays 0, which depthOf treats as
// unknown.
Entry parseEntry(const char *data)
{
    Entry entry;
    const auto *bytes = reinterpret_cast<const uchar *>(data);
    entry.width = bytes[0] ? bytes[0] : 256;
    entry.height = bytes[1] ? bytes[1] : 256;
    entry.colourCount = bytes[2];
    entry.bitCount = readLe16(data + 6);
    entry.bytes = readLe32(data + 8);
    return entry;
}

// PNG data always counts as 32 bits; bitmap data gives the bit count at byte 14, or 0 when it is
// too short, its header size is out of range or the count is not a known depth.
int depthFromImage(QByteArrayView imageStart)
{
    if (imageStart.startsWith(QByteArrayView(PngSignature, 8)))
        return 32;
    if (imageStart.size() < DepthHeaderSize)
        return 0;
    const quint32 headerSize = readLe32(imageStart.data());
    if (headerSize < BitmapInfoHeaderSize || headerSize > MaxBitmapHeaderSize)
        return 0;
    const int bitCount = readLe16(imageStart.data() + 14);
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
                   bitCount == 32
               ? bitCount
               : 0;
}

// Returns entry indexes best first: smallest width plus height distance from size, then greater
// depth, then larger area. Example: for size 32, 16 x 16 and 48 x 48 tie at distance 32, so the
// deeper wins, and at equal depth the 48 x 48.
QList<int> rankEntries(const QList<Entry> &entries, int size)
{
    auto distance = [size](const Entry &e) { return std::abs(e.width - size) + std::abs(e.height - size); };
    QList<int> ranking(entries.size());
    std::iota(ranking.begin(), ranking.end(), 0);
    // Stable: equally good entries keep the directory's order.
    std::stable_sort(ranking.begin(), ranking.end(), [&](int a, int b) {
        const Entry &left = entries.at(a);
        const Entry &right = entries.at(b);
        if (distance(left) != distance(right))
            return distance(left) < distance(right);
        if (depthOf(left) != depthOf(right))
            return depthOf(left) > depthOf(right);
        return left.width * left.height > right.width * right.height;
    });
    return ranking;
}

// Rewraps one entry's bytes as a single-image .ico for Qt's reader, then fits the result to size;
// an empty, oversized or refused image gives a null QImage.
QImage decode(const QByteArray &image, int size)
{
    if (image.isEmpty() || quint32(image.size()) > MaxImageBytes)
        return {};
    // Anything not starting with the PNG signature is taken as a bitmap.
    const QByteArray file = image.startsWith(PngSignature) ? wrapPng(image) : wrapBitmap(image);
    if (file.isEmpty()) {
        qCDebug(lcIcons) << "icon image refused before decoding," << image.size() << "bytes";
        return {};
    }
    return fitToIconSize(QImage::fromData(file, "ICO"), size);
}

// Returns a size x size premultiplied image, the picture scaled to fit and centred on
// transparency; null for a null image or a size below 1.
QImage fitToIconSize(const QImage &image, int size)
{
    if (image.isNull() || size < 1)
        return {};
    const QSize square(size, size);
    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.size() == square)
        return source;
    // A very thin image must not round down to nothing.
    const QSize fitted = source.size().scaled(square, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QImage scaled = source.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage result(square, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    // Centring example: 64 x 32 fitted to 32 becomes 32 x 16, drawn at x 0, y 8.
    painter.drawImage((square.width() - fitted.width()) / 2, (square.height() - fitted.height()) / 2, scaled);
    painter.end();
    return result;
}

} // namespace IconImage
