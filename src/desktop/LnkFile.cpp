// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/LnkFile.h"

#include <QByteArray>
#include <QDir>
#include <QLoggingCategory>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <liblnk.h>
#include <limits>
#include <vector>

Q_LOGGING_CATEGORY(lcLnkFile, "pexo.shell.lnk")

namespace {

// ShellLinkHeader: HeaderSize 0x4C followed by the shell link class id 00021401-0000-0000-C000-000000000046.
constexpr int HeaderSize = 0x4c;
constexpr unsigned char HeaderStart[20] = {0x4c, 0x00, 0x00, 0x00, 0x01, 0x14, 0x02, 0x00, 0x00, 0x00,
                                           0x00, 0x00, 0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// StringData counts are 16-bit, and Windows writes LinkInfo paths and data blocks of at most 260
// units: a longer value comes from a damaged file.
constexpr size_t MaximumStringUnits = 65536;

class LnkError
{
public:
    LnkError() = default;
    ~LnkError() { liblnk_error_free(&m_error); }
    LnkError(const LnkError &) = delete;
    LnkError &operator=(const LnkError &) = delete;

    liblnk_error_t **operator&() { return &m_error; }

private:
    liblnk_error_t *m_error = nullptr;
};

class BfioError
{
public:
    BfioError() = default;
    ~BfioError() { libbfio_error_free(&m_error); }
    BfioError(const BfioError &) = delete;
    BfioError &operator=(const BfioError &) = delete;

    libbfio_error_t **operator&() { return &m_error; }

private:
    libbfio_error_t *m_error = nullptr;
};

// liblnk reads the bytes through a libbfio handle of our own. libbfio's own memory range handle
// (20170123) copies as many bytes as it is asked for, past the end of the range, and liblnk asks for
// whatever size a damaged file claims; this one never reads past the end.
struct MemoryInput
{
    const uint8_t *data = nullptr;
    size_t size = 0;
    size_t offset = 0;
    bool open = false;
};

MemoryInput *input(intptr_t *handle)
{
    return reinterpret_cast<MemoryInput *>(handle);
}

int openInput(intptr_t *handle, int accessFlags, libbfio_error_t **)
{
    if (!handle || (accessFlags & LIBBFIO_ACCESS_FLAG_WRITE))
        return -1;
    input(handle)->open = true;
    input(handle)->offset = 0;
    return 1;
}

int closeInput(intptr_t *handle, libbfio_error_t **)
{
    if (!handle)
        return -1;
    input(handle)->open = false;
    return 0;
}

ssize_t readInput(intptr_t *handle, uint8_t *buffer, size_t size, libbfio_error_t **)
{
    MemoryInput *in = input(handle);
    if (!in || !buffer || !in->open || size > size_t(SSIZE_MAX))
        return -1;
    if (in->offset >= in->size)
        return 0;
    const size_t count = std::min(size, in->size - in->offset);
    std::memcpy(buffer, in->data + in->offset, count);
    in->offset += count;
    return ssize_t(count);
}

off64_t seekInput(intptr_t *handle, off64_t offset, int whence, libbfio_error_t **)
{
    MemoryInput *in = input(handle);
    if (!in || !in->open)
        return -1;
    off64_t base = 0;
    if (whence == SEEK_CUR)
        base = off64_t(in->offset);
    else if (whence == SEEK_END)
        base = off64_t(in->size);
    else if (whence != SEEK_SET)
        return -1;
    // Both terms are bounded (offsets by the file, sizes by MaximumSize) except a hostile offset.
    if (offset < 0 ? base < -offset : offset > std::numeric_limits<off64_t>::max() - base)
        return -1;
    in->offset = size_t(base + offset);
    return base + offset;
}

int inputExists(intptr_t *handle, libbfio_error_t **)
{
    return handle ? 1 : -1;
}

int inputIsOpen(intptr_t *handle, libbfio_error_t **)
{
    return handle ? (input(handle)->open ? 1 : 0) : -1;
}

int inputSize(intptr_t *handle, size64_t *size, libbfio_error_t **)
{
    if (!handle || !size)
        return -1;
    *size = input(handle)->size;
    return 1;
}

class OpenLnk
{
public:
    explicit OpenLnk(const QByteArray &bytes)
    {
        m_input.data = reinterpret_cast<const uint8_t *>(bytes.constData());
        m_input.size = size_t(bytes.size());
        BfioError bfioError;
        // Not managed: the handle never frees or clones the input, which lives in this object.
        if (libbfio_handle_initialize(&m_handle, reinterpret_cast<intptr_t *>(&m_input), nullptr, nullptr,
                                      openInput, closeInput, readInput, nullptr, seekInput, inputExists,
                                      inputIsOpen, inputSize, LIBBFIO_FLAG_IO_HANDLE_NON_MANAGED,
                                      &bfioError) != 1)
            return;
        LnkError error;
        if (liblnk_file_initialize(&m_file, &error) != 1)
            return;
        LnkError codepageError;
        liblnk_file_set_ascii_codepage(m_file, LIBLNK_CODEPAGE_WINDOWS_1252, &codepageError);
        m_open = liblnk_file_open_file_io_handle(m_file, m_handle, LIBLNK_OPEN_READ, &error) == 1;
    }
    ~OpenLnk()
    {
        LnkError error;
        if (m_open)
            liblnk_file_close(m_file, &error);
        if (m_file)
            liblnk_file_free(&m_file, &error);
        BfioError bfioError;
        if (m_handle)
            libbfio_handle_free(&m_handle, &bfioError);
    }
    OpenLnk(const OpenLnk &) = delete;
    OpenLnk &operator=(const OpenLnk &) = delete;

    bool isOpen() const { return m_open; }
    liblnk_file_t *file() const { return m_file; }

private:
    MemoryInput m_input;
    libbfio_handle_t *m_handle = nullptr;
    liblnk_file_t *m_file = nullptr;
    bool m_open = false;
};

using SizeGetter = int (*)(liblnk_file_t *, size_t *, liblnk_error_t **);
using TextGetter = int (*)(liblnk_file_t *, uint16_t *, size_t, liblnk_error_t **);

QString text(liblnk_file_t *file, SizeGetter sizeOf, TextGetter valueOf)
{
    LnkError error;
    size_t units = 0;
    if (sizeOf(file, &units, &error) != 1 || units == 0 || units > MaximumStringUnits)
        return QString();
    std::vector<uint16_t> buffer(units + 1, 0);
    if (valueOf(file, buffer.data(), units, &error) != 1)
        return QString();
    // The size counts the terminating NUL; stop at the first NUL in case the value holds one earlier.
    size_t length = 0;
    while (length < units && buffer[length] != 0)
        ++length;
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer.data()), qsizetype(length));
}

// liblnk allocates whatever the size fields of a file claim (up to 4 GiB for a LinkInfo) before it
// finds out that the data is not there. Walking the sizes of the top-level structures first refuses
// such a file before liblnk sees it: every structure must fit into the bytes that follow it.
class StructureWalk
{
public:
    explicit StructureWalk(const QByteArray &bytes)
        : m_data(reinterpret_cast<const uint8_t *>(bytes.constData())), m_size(size_t(bytes.size()))
    {}

    bool fits()
    {
        if (m_size < HeaderSize || std::memcmp(m_data, HeaderStart, sizeof HeaderStart) != 0)
            return false;
        const uint32_t flags = read32(20);
        m_offset = HeaderSize;
        uint16_t size16 = 0;
        if ((flags & HasLinkTargetIdList) && !(take16(&size16) && skip(size16)))
            return false;
        if (flags & HasLinkInfo) {
            // LinkInfoSize counts itself; LinkInfoHeaderSize lies inside the structure.
            const size_t start = m_offset;
            const uint32_t size = read32(start);
            if (size < LinkInfoMinimumSize || !skip(size) || read32(start + 4) > size)
                return false;
        }
        const size_t unit = (flags & IsUnicode) ? 2 : 1;
        for (uint32_t bit : {HasName, HasRelativePath, HasWorkingDir, HasArguments, HasIconLocation}) {
            if ((flags & bit) && !(take16(&size16) && skip(unit * size16)))
                return false;
        }
        // ExtraData blocks until the terminal block (a size below 4) or the end of the file.
        while (m_size - m_offset >= 4) {
            const uint32_t size = read32(m_offset);
            if (size < 4)
                break;
            if (size < 8 || !skip(size))
                return false;
        }
        return true;
    }

private:
    static constexpr uint32_t HasLinkTargetIdList = 0x1;
    static constexpr uint32_t HasLinkInfo = 0x2;
    static constexpr uint32_t HasName = 0x4;
    static constexpr uint32_t HasRelativePath = 0x8;
    static constexpr uint32_t HasWorkingDir = 0x10;
    static constexpr uint32_t HasArguments = 0x20;
    static constexpr uint32_t HasIconLocation = 0x40;
    static constexpr uint32_t IsUnicode = 0x80;
    static constexpr uint32_t LinkInfoMinimumSize = 0x1c;

    // Past the end this gives 0, which no size check in fits() takes for a structure that fits.
    uint32_t read32(size_t offset) const
    {
        if (offset > m_size || m_size - offset < 4)
            return 0;
        return uint32_t(m_data[offset]) | uint32_t(m_data[offset + 1]) << 8 |
               uint32_t(m_data[offset + 2]) << 16 | uint32_t(m_data[offset + 3]) << 24;
    }
    bool take16(uint16_t *value)
    {
        if (m_size - m_offset < 2)
            return false;
        *value = uint16_t(m_data[m_offset] | m_data[m_offset + 1] << 8);
        m_offset += 2;
        return true;
    }
    bool skip(size_t count)
    {
        if (count > m_size - m_offset)
            return false;
        m_offset += count;
        return true;
    }

    const uint8_t *m_data;
    size_t m_size;
    size_t m_offset = 0;
};

} // namespace

ShortcutFields LnkFile::parse(const QByteArray &bytes, const QString &shortcutFolder)
{
    ShortcutFields fields;
    if (bytes.size() > MaximumSize || !StructureWalk(bytes).fits())
        return fields;
    const OpenLnk lnk(bytes);
    if (!lnk.isOpen()) {
        qCDebug(lcLnkFile) << "liblnk cannot read the shortcut";
        return fields;
    }
    liblnk_file_t *file = lnk.file();

    // Like SLGP_RAWPATH: the stored path with its environment variables, before any expanded form.
    fields.target = text(file, liblnk_file_get_utf16_environment_variables_location_size,
                         liblnk_file_get_utf16_environment_variables_location);
    if (fields.target.isEmpty())
        fields.target = text(file, liblnk_file_get_utf16_local_path_size, liblnk_file_get_utf16_local_path);
    if (fields.target.isEmpty())
        fields.target =
            text(file, liblnk_file_get_utf16_network_path_size, liblnk_file_get_utf16_network_path);
    if (fields.target.isEmpty()) {
        // The shell resolves a relative path against the folder that holds the shortcut.
        QString relative =
            text(file, liblnk_file_get_utf16_relative_path_size, liblnk_file_get_utf16_relative_path);
        if (!relative.isEmpty()) {
            relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
            fields.target = QDir::cleanPath(QDir(shortcutFolder).absoluteFilePath(relative));
        }
    }

    fields.arguments = text(file, liblnk_file_get_utf16_command_line_arguments_size,
                            liblnk_file_get_utf16_command_line_arguments);
    fields.workingDirectory =
        text(file, liblnk_file_get_utf16_working_directory_size, liblnk_file_get_utf16_working_directory);
    fields.iconLocation =
        text(file, liblnk_file_get_utf16_icon_location_size, liblnk_file_get_utf16_icon_location);

    LnkError error;
    uint32_t index = 0;
    if (liblnk_file_get_icon_index(file, &index, &error) == 1) {
        // The header stores a signed 32-bit value; negative numbers name icons by resource id.
        qint32 signedIndex = 0;
        std::memcpy(&signedIndex, &index, sizeof signedIndex);
        fields.iconIndex = signedIndex;
    }
    return fields;
}
