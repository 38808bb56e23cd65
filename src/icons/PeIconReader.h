// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "icons/IconReader.h"
#include "system/BoundedReader.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <optional>

class QIODevice;

// The icons of a Windows PE file (32- or 64-bit executable, library, .icl, .cpl), as the PE/COFF
// resource directory holds them: icon i is the i-th RT_GROUP_ICON entry in directory order, drawn from
// the RT_ICON image of that group that is closest to the pixel size asked for (32 x 32 unless asked
// otherwise), ranked as IconImage::rankEntries says. Every offset and size read from the file
// is checked before use; a broken file yields fewer icons or none, never a crash.
class PeIconReader final : public IconReader
{
public:
    explicit PeIconReader(std::unique_ptr<QIODevice> device);
    ~PeIconReader() override;

    // Whether `header`, the first bytes of a file, starts like an MS-DOS/PE executable.
    static bool canRead(QByteArrayView header);

    int count() override;
    QImage read(int index) override;

private:
    struct Section
    {
        quint32 virtualAddress = 0;
        quint32 extent = 0; // bytes of the section that are present in the file
        quint32 rawOffset = 0;
    };
    struct DirectoryEntry
    {
        quint32 name = 0;   // an integer id, or a string offset with the high bit set
        quint32 target = 0; // a data entry offset, or a subdirectory offset with the high bit set
    };
    struct DataEntry
    {
        quint32 rva = 0;
        quint32 size = 0;
    };

    bool load();
    bool loadHeaders();
    std::optional<quint64> fileOffset(quint64 rva, quint64 length) const;
    bool readResource(quint64 offset, void *data, quint64 length) const;
    std::optional<QList<DirectoryEntry>> readDirectory(quint32 offset) const;
    std::optional<quint32> subdirectoryOfType(const QList<DirectoryEntry> &root, quint32 type) const;
    std::optional<DataEntry> resolve(quint32 target, QSet<quint32> visited) const;
    QByteArray dataBytes(const DataEntry &data, quint32 maxSize) const;
    // The bytes of the RT_ICON image `iconId` (its first `maxSize` when that is less than the image
    // limit); empty when there is no such image or it lies outside the file.
    QByteArray imageBytes(quint32 iconId, quint32 maxSize) const;

    std::unique_ptr<QIODevice> m_device;
    BoundedReader m_bytes;
    bool m_loaded = false;
    quint32 m_sizeOfHeaders = 0;
    QList<Section> m_sections;
    quint32 m_resourceRva = 0;
    quint32 m_groupDirectory = 0;
    quint32 m_iconDirectory = 0;
    QList<DirectoryEntry> m_groups;
    QHash<quint32, quint32> m_iconTargets; // RT_ICON id -> its directory entry's target
};
