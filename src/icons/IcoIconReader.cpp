// SPDX-License-Identifier: GPL-3.0-or-later
#include "icons/IcoIconReader.h"

#include <QIODevice>

namespace {
// An icon directory header: a reserved word, the type and the entry count, each a little-endian
// 16-bit value.
constexpr int IconDirSize = 6;
constexpr quint16 TypeIcon = 1;
constexpr quint16 TypeCursor = 2;
} // namespace

// m_bytes reads through the owned device; m_device is declared first, so it is set before m_bytes
// is built from it.
IcoIconReader::IcoIconReader(std::unique_ptr<QIODevice> device)
    : m_device(std::move(device)), m_bytes(m_device.get())
{}

IcoIconReader::~IcoIconReader() = default;

// Example: the bytes 00 00 01 00 03 00 pass, with reserved 0, type icon and three entries.
bool IcoIconReader::canRead(QByteArrayView header)
{
    if (header.size() < IconDirSize)
        return false;
    const char *d = header.data();
    const quint16 type = readLe16(d + 2);
    return readLe16(d) == 0 && (type == TypeIcon || type == TypeCursor) && readLe16(d + 4) > 0;
}

bool IcoIconReader::load()
{
    // Loads once; later calls return the first result without reading again.
    if (m_loaded)
        return !m_entries.isEmpty();
    m_loaded = true;

    char header[IconDirSize];
    if (!m_bytes.read(0, header, IconDirSize) || !canRead(QByteArrayView(header, IconDirSize)))
        return false;
    const bool cursor = readLe16(header + 2) == TypeCursor;
    const int count = readLe16(header + 4);
    // canRead made count at least 1, so the requested length is never zero and an empty result
    // means the read failed.
    QByteArray directory = m_bytes.bytes(IconDirSize, quint64(count) * IconImage::EntrySize,
                                         quint64(count) * IconImage::EntrySize);
    if (directory.isEmpty())
        return false;
    for (int i = 0; i < count; ++i) {
        const char *d = directory.constData() + i * IconImage::EntrySize;
        IconImage::Entry entry = IconImage::parseEntry(d);
        // The image offset sits at bytes 12 to 15 of each entry.
        entry.location = readLe32(d + 12);
        // A cursor keeps its hot spot where an icon keeps planes and depth.
        if (cursor)
            entry.bitCount = 0;
        // Entries whose image lies outside the file are not candidates at all.
        if (entry.bytes == 0 || entry.bytes > IconImage::MaxImageBytes ||
            !m_bytes.contains(entry.location, entry.bytes))
            continue;
        // Some writers leave the depth out of the directory; the image itself still has it.
        if (entry.bitCount == 0) {
            char start[IconImage::DepthHeaderSize];
            // Reads at most DepthHeaderSize bytes, fewer when the image itself is shorter.
            const quint32 length = qMin<quint32>(entry.bytes, sizeof start);
            if (m_bytes.read(entry.location, start, length))
                entry.bitCount = IconImage::depthFromImage(QByteArrayView(start, length));
        }
        m_entries.append(entry);
    }
    return !m_entries.isEmpty();
}

int IcoIconReader::count()
{
    // The file counts as one icon, however many images it holds.
    return load() ? 1 : 0;
}

QImage IcoIconReader::read(int index)
{
    if (index != 0 || !load())
        return {};
    // The lambda reads one entry's bytes, capped at MaxImageBytes, when decodeBest calls it for
    // that entry.
    return IconImage::decodeBest(
        m_entries, IconImage::rankEntries(m_entries, pixelSize()),
        [this](const IconImage::Entry &entry) {
            return m_bytes.bytes(entry.location, entry.bytes, IconImage::MaxImageBytes);
        },
        pixelSize());
}
