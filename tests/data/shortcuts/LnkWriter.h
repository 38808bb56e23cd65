#pragma once

// A small writer of Windows shortcut files, following the public MS-SHLLINK documentation:
// ShellLinkHeader, LinkInfo (VolumeID + LocalBasePath, ANSI and Unicode), StringData and the
// EnvironmentVariableDataBlock / IconEnvironmentDataBlock extra data blocks. It makes the .lnk
// fixtures (make-fixtures.cpp) and the shortcuts that the tests write at run time, since those must
// name files by absolute paths of the checkout. Plain C++17: it builds without Qt.

#include <cstdint>
#include <string>
#include <vector>

struct LnkContents
{
    std::u16string localBasePath; // LinkInfo with a VolumeID and this LocalBasePath, when not empty
    std::u16string commonPathSuffix;
    std::u16string name;
    std::u16string relativePath;
    std::u16string workingDirectory;
    std::u16string arguments;
    std::u16string iconLocation;
    std::u16string environmentTarget; // EnvironmentVariableDataBlock (HasExpString), when not empty
    std::u16string iconEnvironment;   // IconEnvironmentDataBlock (HasExpIcon), when not empty
    int32_t iconIndex = 0;
    bool unicode = true; // StringData in UTF-16 (IsUnicode) or in the ANSI code page (Latin-1 here)
};

namespace lnkwriter {

inline void put16(std::vector<uint8_t> &out, uint16_t value)
{
    out.push_back(uint8_t(value & 0xff));
    out.push_back(uint8_t(value >> 8));
}

inline void put32(std::vector<uint8_t> &out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t((value >> shift) & 0xff));
}

inline void set32(std::vector<uint8_t> &out, size_t offset, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out[offset + size_t(shift / 8)] = uint8_t((value >> shift) & 0xff);
}

// Code units above Latin-1 have no single byte here; '?' is what Windows writes for them as well.
inline void putAnsi(std::vector<uint8_t> &out, const std::u16string &text)
{
    for (char16_t unit : text)
        out.push_back(unit < 0x100 ? uint8_t(unit) : uint8_t('?'));
}

inline void putUtf16(std::vector<uint8_t> &out, const std::u16string &text)
{
    for (char16_t unit : text)
        put16(out, uint16_t(unit));
}

inline void putStringData(std::vector<uint8_t> &out, const std::u16string &text, bool unicode)
{
    put16(out, uint16_t(text.size()));
    if (unicode)
        putUtf16(out, text);
    else
        putAnsi(out, text);
}

// Both environment data blocks share one layout: 260 ANSI bytes, then 260 UTF-16 units.
inline void putEnvironmentBlock(std::vector<uint8_t> &out, uint32_t signature, const std::u16string &text)
{
    put32(out, 0x314);
    put32(out, signature);
    std::vector<uint8_t> ansi;
    putAnsi(ansi, text.substr(0, 259));
    ansi.resize(260, 0);
    out.insert(out.end(), ansi.begin(), ansi.end());
    std::vector<uint8_t> wide;
    putUtf16(wide, text.substr(0, 259));
    wide.resize(520, 0);
    out.insert(out.end(), wide.begin(), wide.end());
}

inline std::vector<uint8_t> linkInfo(const LnkContents &contents)
{
    constexpr uint32_t headerSize = 0x24; // with the Unicode offsets
    std::vector<uint8_t> out;
    put32(out, 0);          // LinkInfoSize, set below
    put32(out, headerSize); // LinkInfoHeaderSize
    put32(out, 0x1);        // VolumeIDAndLocalBasePath
    put32(out, headerSize); // VolumeIDOffset
    put32(out, 0);          // LocalBasePathOffset, set below
    put32(out, 0);          // CommonNetworkRelativeLinkOffset
    put32(out, 0);          // CommonPathSuffixOffset, set below
    put32(out, 0);          // LocalBasePathOffsetUnicode, set below
    put32(out, 0);          // CommonPathSuffixOffsetUnicode, set below

    // VolumeID: a fixed drive with an empty ANSI label.
    put32(out, 0x11);       // VolumeIDSize
    put32(out, 3);          // DRIVE_FIXED
    put32(out, 0x1234abcd); // DriveSerialNumber
    put32(out, 0x10);       // VolumeLabelOffset
    out.push_back(0);

    set32(out, 16, uint32_t(out.size()));
    putAnsi(out, contents.localBasePath);
    out.push_back(0);
    set32(out, 24, uint32_t(out.size()));
    putAnsi(out, contents.commonPathSuffix);
    out.push_back(0);
    set32(out, 28, uint32_t(out.size()));
    putUtf16(out, contents.localBasePath);
    put16(out, 0);
    set32(out, 32, uint32_t(out.size()));
    putUtf16(out, contents.commonPathSuffix);
    put16(out, 0);
    set32(out, 0, uint32_t(out.size()));
    return out;
}

} // namespace lnkwriter

inline std::vector<uint8_t> writeLnk(const LnkContents &contents)
{
    using namespace lnkwriter;
    uint32_t flags = 0;
    if (!contents.localBasePath.empty())
        flags |= 0x2; // HasLinkInfo
    if (!contents.name.empty())
        flags |= 0x4;
    if (!contents.relativePath.empty())
        flags |= 0x8;
    if (!contents.workingDirectory.empty())
        flags |= 0x10;
    if (!contents.arguments.empty())
        flags |= 0x20;
    if (!contents.iconLocation.empty())
        flags |= 0x40;
    if (contents.unicode)
        flags |= 0x80;
    if (!contents.environmentTarget.empty())
        flags |= 0x200; // HasExpString
    if (!contents.iconEnvironment.empty())
        flags |= 0x4000; // HasExpIcon

    std::vector<uint8_t> out;
    // ShellLinkHeader
    put32(out, 0x4c);
    const uint8_t clsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                               0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    out.insert(out.end(), clsid, clsid + 16);
    put32(out, flags);
    put32(out, 0x20); // FILE_ATTRIBUTE_ARCHIVE
    for (int i = 0; i < 3; ++i) {
        put32(out, 0); // Creation, access and write times: not set
        put32(out, 0);
    }
    put32(out, 0); // FileSize
    put32(out, uint32_t(contents.iconIndex));
    put32(out, 1); // SW_SHOWNORMAL
    put16(out, 0); // HotKey
    put16(out, 0);
    put32(out, 0);
    put32(out, 0);

    if (!contents.localBasePath.empty()) {
        const std::vector<uint8_t> info = linkInfo(contents);
        out.insert(out.end(), info.begin(), info.end());
    }
    if (!contents.name.empty())
        putStringData(out, contents.name, contents.unicode);
    if (!contents.relativePath.empty())
        putStringData(out, contents.relativePath, contents.unicode);
    if (!contents.workingDirectory.empty())
        putStringData(out, contents.workingDirectory, contents.unicode);
    if (!contents.arguments.empty())
        putStringData(out, contents.arguments, contents.unicode);
    if (!contents.iconLocation.empty())
        putStringData(out, contents.iconLocation, contents.unicode);

    if (!contents.environmentTarget.empty())
        putEnvironmentBlock(out, 0xa0000001, contents.environmentTarget);
    if (!contents.iconEnvironment.empty())
        putEnvironmentBlock(out, 0xa0000007, contents.iconEnvironment);
    put32(out, 0); // TerminalBlock
    return out;
}
