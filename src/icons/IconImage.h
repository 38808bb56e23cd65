// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QList>

// What Windows icon files and the icon resources of PE files share: their directory entries, the
// choice of the entry to show, and the decoding of one entry's image.
namespace IconImage {

// Limits for one entry's image: far above any real icon, far below a harmful allocation.
constexpr quint32 MaxImageBytes = 8 * 1024 * 1024;
constexpr int MaxDimension = 1024;
// The most images of one icon that are decoded in turn before it counts as broken: real icons have a
// dozen entries at most, and a hostile one must not cost a decoding for each of its 65,535.
constexpr int MaxDecodeAttempts = 32;
// Enough of an image's start to tell its colour depth (PNG signature, bitmap header up to biBitCount).
constexpr int DepthHeaderSize = 16;

// The fields that an ICONDIRENTRY (icon file) and a GRPICONDIRENTRY (resource) have in common.
struct Entry
{
    int width = 0; // 1..256 (0 in the file means 256)
    int height = 0;
    int colourCount = 0;
    int bitCount = 0; // 0 when unknown (see depthFromImage)
    quint32 bytes = 0;
    quint32 location = 0; // image offset in an icon file, RT_ICON id in a resource
};

constexpr int EntrySize = 16;
constexpr int GroupEntrySize = 14;

// Reads the first 12 bytes that both entry layouts share; `location` is left to the caller.
Entry parseEntry(const char *data);

// The colour depth that an image's own first bytes give: 32 for a PNG, the bitmap header's bit count
// for a DIB; 0 when they give none. Directories that leave the bit count 0 are ranked by this.
int depthFromImage(QByteArrayView imageStart);

// The entries from best to worst: closest to `size` x `size` first (32 x 32 unless asked otherwise);
// among equally close ones the deepest colour (the bit count, or else the colour count), then the
// larger one (scaling down looks better), then the earlier one.
QList<int> rankEntries(const QList<Entry> &entries, int size = 32);

// The first entry of the ranking, in the order of `ranking`, whose image decodes (readImage gives its
// bytes). Entries whose image is the same bytes as one tried before are skipped, and at most
// MaxDecodeAttempts are decoded, each to `size` x `size`. Null when none decodes.
template <typename ReadImage>
QImage decodeBest(const QList<Entry> &entries, const QList<int> &ranking, ReadImage readImage, int size = 32);

// Decodes one icon image, a DIB with its AND mask or a PNG, by wrapping it in a one-entry icon file
// for Qt's ICO reader. The image's own header is checked first, so that a hostile size never reaches
// the decoder. The result is fitted to `size` x `size`; null when broken.
QImage decode(const QByteArray &image, int size = 32);

// Scales `image` to fit `size` x `size` keeping its aspect ratio and centres it on a transparent square.
QImage fitToIconSize(const QImage &image, int size = 32);

template <typename ReadImage>
QImage decodeBest(const QList<Entry> &entries, const QList<int> &ranking, ReadImage readImage, int size)
{
    QList<quint32> tried;
    for (const int index : ranking) {
        if (tried.size() >= MaxDecodeAttempts)
            break;
        const Entry &entry = entries.at(index);
        if (tried.contains(entry.location))
            continue;
        tried.append(entry.location);
        const QImage image = decode(readImage(entry), size);
        if (!image.isNull())
            return image;
    }
    return {};
}

} // namespace IconImage
