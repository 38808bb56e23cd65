#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// What Windows icon files and the icon resources of PE files share: their directory entries, the
// choice of the entry to show, and the decoding of one entry's image.
namespace IconImage {

// Limits for one entry's image: far above any real icon, far below a harmful allocation.
constexpr quint32 MaxImageBytes = 8 * 1024 * 1024;
constexpr int MaxDimension = 1024;

// The fields that an ICONDIRENTRY (icon file) and a GRPICONDIRENTRY (resource) have in common.
struct Entry
{
    int width = 0; // 1..256 (0 in the file means 256)
    int height = 0;
    int colourCount = 0;
    int bitCount = 0; // 0 when unknown
    quint32 bytes = 0;
    quint32 location = 0; // image offset in an icon file, RT_ICON id in a resource
};

constexpr int EntrySize = 16;
constexpr int GroupEntrySize = 14;

// Reads the first 12 bytes that both entry layouts share; `location` is left to the caller.
Entry parseEntry(const char *data);

// The entry closest to `size` x `size` (32 x 32 unless asked otherwise); among equally close ones the
// deepest colour, then the larger one (scaling down looks better), then the first. -1 for an empty list.
int bestEntry(const QList<Entry> &entries, int size = 32);

// Decodes one icon image, a DIB with its AND mask or a PNG, by wrapping it in a one-entry icon file
// for Qt's ICO reader. The image's own header is checked first, so that a hostile size never reaches
// the decoder. The result is fitted to `size` x `size`; null when broken.
QImage decode(const QByteArray &image, int size = 32);

// Scales `image` to fit `size` x `size` keeping its aspect ratio and centres it on a transparent square.
QImage fitToIconSize(const QImage &image, int size = 32);

} // namespace IconImage
