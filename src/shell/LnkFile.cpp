#include "shell/LnkFile.h"

#include <QByteArray>
#include <QDir>
#include <QLoggingCategory>

#include <liblnk.h>

#include <cstring>
#include <vector>

Q_LOGGING_CATEGORY(lcLnkFile, "pexo.shell.lnk")

namespace {

// ShellLinkHeader: HeaderSize 0x4C followed by the shell link class id 00021401-0000-0000-C000-000000000046.
constexpr int HeaderSize = 0x4c;
constexpr unsigned char HeaderStart[20] = {0x4c, 0x00, 0x00, 0x00, 0x01, 0x14, 0x02, 0x00, 0x00, 0x00,
                                           0x00, 0x00, 0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// StringData counts are 16-bit and the data blocks hold 260 units: nothing liblnk hands back can be
// longer than this, unless the file is damaged.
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

// liblnk reads the bytes through a libbfio memory range; both handles are released in reverse order.
class OpenLnk
{
public:
    explicit OpenLnk(const QByteArray &bytes)
    {
        BfioError bfioError;
        if (libbfio_memory_range_initialize(&m_range, &bfioError) != 1)
            return;
        // Opened for reading only: liblnk never writes through the range.
        auto *start = reinterpret_cast<uint8_t *>(const_cast<char *>(bytes.constData()));
        if (libbfio_memory_range_set(m_range, start, size_t(bytes.size()), &bfioError) != 1)
            return;
        LnkError error;
        if (liblnk_file_initialize(&m_file, &error) != 1)
            return;
        liblnk_file_set_ascii_codepage(m_file, LIBLNK_CODEPAGE_WINDOWS_1252, &error);
        m_open = liblnk_file_open_file_io_handle(m_file, m_range, LIBLNK_OPEN_READ, &error) == 1;
    }
    ~OpenLnk()
    {
        LnkError error;
        if (m_open)
            liblnk_file_close(m_file, &error);
        if (m_file)
            liblnk_file_free(&m_file, &error);
        BfioError bfioError;
        if (m_range)
            libbfio_handle_free(&m_range, &bfioError);
    }
    OpenLnk(const OpenLnk &) = delete;
    OpenLnk &operator=(const OpenLnk &) = delete;

    bool isOpen() const { return m_open; }
    liblnk_file_t *file() const { return m_file; }

private:
    libbfio_handle_t *m_range = nullptr;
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

bool hasShellLinkHeader(const QByteArray &bytes)
{
    return bytes.size() >= HeaderSize && std::memcmp(bytes.constData(), HeaderStart, sizeof HeaderStart) == 0;
}

} // namespace

ShortcutFields LnkFile::parse(const QByteArray &bytes, const QString &shortcutFolder)
{
    ShortcutFields fields;
    if (bytes.size() > MaximumSize || !hasShellLinkHeader(bytes))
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
        fields.target = text(file, liblnk_file_get_utf16_network_path_size, liblnk_file_get_utf16_network_path);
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
