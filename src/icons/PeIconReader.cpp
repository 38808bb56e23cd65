// SPDX-License-Identifier: GPL-3.0-or-later
#include "icons/PeIconReader.h"

#include "icons/IconImage.h"

#include <QIODevice>
#include <cstring>

namespace {

constexpr int DosHeaderSize = 64;
// Offset of the DOS header's 32-bit pointer to the "PE\0\0" signature.
constexpr int PeOffsetField = 0x3c;
constexpr int CoffHeaderSize = 20;
constexpr quint16 Pe32Magic = 0x10b;
constexpr quint16 Pe32PlusMagic = 0x20b;
// SizeOfHeaders lies at the same optional-header offset in PE32 and PE32+.
constexpr int SizeOfHeadersField = 60;
constexpr int DataDirectorySize = 8;
// The resource table is data directory 2; each directory is an RVA and a size, 8 bytes.
constexpr quint32 ResourceDirectoryIndex = 2;
constexpr int SectionHeaderSize = 40;
// The Windows loader refuses more sections than this.
constexpr int MaxSections = 96;

constexpr quint32 RtIcon = 3;
constexpr quint32 RtGroupIcon = 14;
constexpr quint32 HighBit = 0x80000000u;
constexpr int DirectoryHeaderSize = 16;
constexpr int DirectoryEntrySize = 8;
constexpr int DataEntrySize = 16;
// A directory has a 16-bit count of named entries and one of id entries, so at most 2 x 65,535
// entries.
constexpr quint64 MaxDirectoryEntries = 2 * 0xffff;
// Below the type level come name and language; anything deeper is a broken or looping directory.
constexpr int MaxDepth = 3;

constexpr int GroupHeaderSize = 6;
// The largest group a 16-bit entry count can describe: 6 + 65,535 x 14 bytes.
constexpr quint32 MaxGroupSize = GroupHeaderSize + 0xffff * IconImage::GroupEntrySize;

} // namespace

// m_bytes takes the raw device pointer after m_device has received it, which relies on m_device
// being declared before m_bytes.
PeIconReader::PeIconReader(std::unique_ptr<QIODevice> device)
    : m_device(std::move(device)), m_bytes(m_device.get())
{}

PeIconReader::~PeIconReader() = default;

bool PeIconReader::canRead(QByteArrayView header)
{
    // Only the DOS signature is checked here; loadHeaders then requires the "PE\0\0" signature at
    // the offset the DOS header gives.
    return header.size() >= 2 && header.at(0) == 'M' && header.at(1) == 'Z';
}

bool PeIconReader::loadHeaders()
{
    char dos[DosHeaderSize];
    if (!m_bytes.read(0, dos, DosHeaderSize) || !canRead(QByteArrayView(dos, 2)))
        return false;
    const quint64 pe = readLe32(dos + PeOffsetField);
    char coff[4 + CoffHeaderSize];
    // The 4-byte signature and the 20-byte COFF header are read together, so coff + 4 is the COFF
    // header's start.
    if (!m_bytes.read(pe, coff, sizeof coff) || std::memcmp(coff, "PE\0\0", 4) != 0)
        return false;
    // NumberOfSections is at COFF offset 2 and SizeOfOptionalHeader at offset 16.
    const int sectionCount = readLe16(coff + 4 + 2);
    const quint16 optionalSize = readLe16(coff + 4 + 16);
    if (sectionCount > MaxSections)
        return false;

    const quint64 optionalOffset = pe + sizeof coff;
    // The read can come back shorter than asked, so every field used below is checked against
    // optional.size() first.
    const QByteArray optional = m_bytes.bytes(optionalOffset, optionalSize, optionalSize);
    if (optional.size() < 2)
        return false;
    const char *o = optional.constData();
    int countField = 0;
    int directories = 0;
    // The magic picks the layout: PE32 keeps NumberOfRvaAndSizes at 92 and the directories at 96,
    // PE32+ at 108 and 112.
    switch (readLe16(o)) {
    case Pe32Magic:
        countField = 92;
        directories = 96;
        break;
    case Pe32PlusMagic:
        countField = 108;
        directories = 112;
        break;
    default:
        return false;
    }
    // For PE32 this is 96 + 2 x 8 = 112, so the optional header must hold at least 120 bytes. The
    // directory count must also exceed 2.
    const int resourceField = directories + int(ResourceDirectoryIndex) * DataDirectorySize;
    if (optional.size() < resourceField + DataDirectorySize ||
        readLe32(o + countField) <= ResourceDirectoryIndex)
        return false;
    m_resourceRva = readLe32(o + resourceField);
    // An RVA of 0 means the file declares no resources.
    if (m_resourceRva == 0)
        return false;
    m_sizeOfHeaders = readLe32(o + SizeOfHeadersField);

    // The section table follows the optional header; 3 sections take 3 x 40 = 120 bytes. A short
    // read rejects the file.
    const quint64 tableSize = quint64(sectionCount) * SectionHeaderSize;
    const QByteArray table = m_bytes.bytes(optionalOffset + optionalSize, tableSize, tableSize);
    if (quint64(table.size()) != tableSize)
        return false;
    for (int i = 0; i < sectionCount; ++i) {
        const char *s = table.constData() + i * SectionHeaderSize;
        // Section header fields: VirtualSize at 8, VirtualAddress at 12, SizeOfRawData at 16,
        // PointerToRawData at 20. A VirtualSize of 0 makes the raw size the extent.
        const quint32 virtualSize = readLe32(s + 8);
        const quint32 rawSize = readLe32(s + 16);
        Section section;
        section.virtualAddress = readLe32(s + 12);
        // Past its raw data a section is zero-filled in memory: nothing there to read from the file.
        section.extent = virtualSize ? qMin(virtualSize, rawSize) : rawSize;
        section.rawOffset = readLe32(s + 20);
        m_sections.append(section);
    }
    return true;
}

// Maps an RVA range to a file offset through the first section whose extent holds its start.
// Example: VirtualAddress 0x1000, extent 0x200, raw offset 0x400; RVA 0x1010 of 16 bytes maps to
// 0x410.
std::optional<quint64> PeIconReader::fileOffset(quint64 rva, quint64 length) const
{
    for (const Section &section : m_sections) {
        if (rva < section.virtualAddress || rva - section.virtualAddress > section.extent)
            continue;
        const quint64 inSection = rva - section.virtualAddress;
        // A range running past this section's extent moves on to the next section.
        if (length > section.extent - inSection)
            continue;
        const quint64 offset = section.rawOffset + inSection;
        if (m_bytes.contains(offset, length))
            return offset;
        // Once a section holds the whole range, its file position is final: lying outside the file
        // fails instead of trying other sections.
        return std::nullopt;
    }
    // The headers are mapped at their own offsets.
    if (rva <= m_sizeOfHeaders && length <= m_sizeOfHeaders - rva && m_bytes.contains(rva, length))
        return rva;
    return std::nullopt;
}

bool PeIconReader::readResource(quint64 offset, void *data, quint64 length) const
{
    // Directory offsets are relative to the resource RVA; the sum is taken in 64 bits, so it
    // cannot wrap.
    const std::optional<quint64> position = fileOffset(m_resourceRva + offset, length);
    return position && m_bytes.read(*position, data, length);
}

std::optional<QList<PeIconReader::DirectoryEntry>> PeIconReader::readDirectory(quint32 offset) const
{
    char header[DirectoryHeaderSize];
    if (!readResource(offset, header, DirectoryHeaderSize))
        return std::nullopt;
    // The named and id counts are added; their entries follow the 16-byte header, 8 bytes each.
    const quint64 count = quint64(readLe16(header + 12)) + readLe16(header + 14);
    const quint64 length = count * DirectoryEntrySize;
    const std::optional<quint64> position = fileOffset(m_resourceRva + offset + DirectoryHeaderSize, length);
    if (!position)
        return std::nullopt;
    // The read is capped at the largest directory that two 16-bit counts allow, and a short result
    // is refused.
    const QByteArray raw = m_bytes.bytes(*position, length, MaxDirectoryEntries * DirectoryEntrySize);
    if (quint64(raw.size()) != length)
        return std::nullopt;
    QList<DirectoryEntry> entries;
    entries.reserve(qsizetype(count));
    for (quint64 i = 0; i < count; ++i) {
        const char *e = raw.constData() + i * DirectoryEntrySize;
        entries.append({readLe32(e), readLe32(e + 4)});
    }
    return entries;
}

// Returns the subdirectory offset, high bit cleared, of the first entry named `type`. A type that
// points straight at data counts as absent.
std::optional<quint32> PeIconReader::subdirectoryOfType(const QList<DirectoryEntry> &root, quint32 type) const
{
    for (const DirectoryEntry &entry : root) {
        if (entry.name == type)
            return (entry.target & HighBit) ? std::optional<quint32>(entry.target & ~HighBit) : std::nullopt;
    }
    return std::nullopt;
}

// Follows a directory entry down to its data: a subdirectory (the languages of a resource) is entered
// through its first entry. A directory seen before on the way, or a path deeper than resources go,
// means a loop or garbage.
std::optional<PeIconReader::DataEntry> PeIconReader::resolve(quint32 target, QSet<quint32> visited) const
{
    // Each pass either returns a data entry or descends one directory. The visited set is a copy
    // per call, seeded by callers with the root and the type directory.
    for (int depth = 0; depth < MaxDepth; ++depth) {
        if (!(target & HighBit)) {
            char data[DataEntrySize];
            if (!readResource(target, data, DataEntrySize))
                return std::nullopt;
            // A data entry holds a plain RVA (not relative to the resource section) and the size
            // at offset 4. So dataBytes maps it with fileOffset, not readResource.
            return DataEntry{readLe32(data), readLe32(data + 4)};
        }
        const quint32 directory = target & ~HighBit;
        if (visited.contains(directory)) {
            qCDebug(lcIcons) << "loop in the resource directory at" << directory;
            return std::nullopt;
        }
        visited.insert(directory);
        // The header and the first entry are read in one go; an empty directory has no first entry
        // to follow.
        char header[DirectoryHeaderSize + DirectoryEntrySize];
        if (!readResource(directory, header, sizeof header))
            return std::nullopt;
        if (readLe16(header + 12) + readLe16(header + 14) == 0)
            return std::nullopt;
        // The first entry's target field, at offset 4, is a data entry or, with the high bit,
        // another directory.
        target = readLe32(header + DirectoryHeaderSize + 4);
    }
    return std::nullopt;
}

QByteArray PeIconReader::dataBytes(const DataEntry &data, quint32 maxSize) const
{
    // Zero or oversized data is refused before any file access.
    if (data.size == 0 || data.size > maxSize)
        return {};
    const std::optional<quint64> position = fileOffset(data.rva, data.size);
    if (!position)
        return {};
    return m_bytes.bytes(*position, data.size, maxSize);
}

bool PeIconReader::load()
{
    // Parsing runs once. m_loaded is set before the work, so a broken file is not parsed again and
    // later calls answer from m_groups.
    if (m_loaded)
        return !m_groups.isEmpty();
    m_loaded = true;
    if (!loadHeaders())
        return false;
    const std::optional<QList<DirectoryEntry>> root = readDirectory(0);
    if (!root)
        return false;
    const std::optional<quint32> groups = subdirectoryOfType(*root, RtGroupIcon);
    // A group directory at offset 0 would be the root itself.
    if (!groups || *groups == 0)
        return false;
    m_groupDirectory = *groups;
    const std::optional<QList<DirectoryEntry>> groupEntries = readDirectory(m_groupDirectory);
    if (!groupEntries)
        return false;
    m_groups = *groupEntries;
    // Without images the groups still count, as they do for Windows; they just draw nothing.
    const std::optional<quint32> icons = subdirectoryOfType(*root, RtIcon);
    // An icon directory equal to the root or the group directory is ignored, leaving m_iconTargets
    // empty, so groups read as null images.
    if (icons && *icons != 0 && *icons != m_groupDirectory) {
        if (const std::optional<QList<DirectoryEntry>> iconEntries = readDirectory(*icons)) {
            m_iconDirectory = *icons;
            // By id; the first of equal ids counts, as in a search of the directory in order.
            for (const DirectoryEntry &icon : *iconEntries) {
                // QHash::insert would replace an earlier target, hence the check first.
                if (!m_iconTargets.contains(icon.name))
                    m_iconTargets.insert(icon.name, icon.target);
            }
        }
    }
    return !m_groups.isEmpty();
}

int PeIconReader::count()
{
    return load() ? int(m_groups.size()) : 0;
}

QImage PeIconReader::read(int index)
{
    if (index < 0 || !load() || index >= m_groups.size())
        return {};
    // Seeding with the root and the group directory makes a path leading back to either one a
    // loop.
    const std::optional<DataEntry> group = resolve(m_groups.at(index).target, {0, m_groupDirectory});
    if (!group)
        return {};
    // GRPICONDIR: reserved, type 1, count, then GRPICONDIRENTRYs naming RT_ICON ids.
    const QByteArray directory = dataBytes(*group, MaxGroupSize);
    if (directory.size() < GroupHeaderSize)
        return {};
    const char *d = directory.constData();
    const int count = readLe16(d + 4);
    // GRPICONDIR must have reserved 0, type 1 and a nonzero count whose entries fit. For example,
    // 3 entries need 6 + 3 x 14 = 48 bytes.
    if (readLe16(d) != 0 || readLe16(d + 2) != 1 || count == 0 ||
        GroupHeaderSize + qsizetype(count) * IconImage::GroupEntrySize > directory.size())
        return {};
    QList<IconImage::Entry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        const char *e = d + GroupHeaderSize + i * IconImage::GroupEntrySize;
        IconImage::Entry entry = IconImage::parseEntry(e);
        // After the 12 shared bytes, a group entry holds the 16-bit RT_ICON id of its image.
        entry.location = readLe16(e + 12);
        // Some resource compilers leave the depth out of the group; the image itself still has it.
        if (entry.bitCount == 0) {
            // Only the image's first 16 bytes are fetched to learn its depth.
            const QByteArray start = imageBytes(entry.location, IconImage::DepthHeaderSize);
            entry.bitCount = IconImage::depthFromImage(start);
        }
        entries.append(entry);
    }
    // Entries are keyed by their RT_ICON id, so decodeBest decodes an image that several entries
    // share only once.
    return IconImage::decodeBest(
        entries, IconImage::rankEntries(entries, pixelSize()),
        [this](const IconImage::Entry &entry) {
            return imageBytes(entry.location, IconImage::MaxImageBytes);
        },
        pixelSize());
}

QByteArray PeIconReader::imageBytes(quint32 iconId, quint32 maxSize) const
{
    const auto icon = m_iconTargets.constFind(iconId);
    if (icon == m_iconTargets.constEnd())
        return {};
    const std::optional<DataEntry> image = resolve(*icon, {0, m_iconDirectory});
    if (!image)
        return {};
    // Only the start is wanted when asked for less than the whole image.
    DataEntry part = *image;
    // Truncating only below the limit means a full request passes MaxImageBytes. An image over 8
    // MiB is then refused by dataBytes rather than cut short. For example, asking 16 bytes of a
    // 2,000-byte image yields 16.
    if (part.size > maxSize && maxSize < IconImage::MaxImageBytes)
        part.size = maxSize;
    return dataBytes(part, IconImage::MaxImageBytes);
}
