// Writes the .lnk fixtures of this folder with LnkWriter.h. Run through ./make-fixtures, which also
// checks every written file with lnkinfo.

#include "LnkWriter.h"

#include <cstdio>
#include <fstream>
#include <string>

static bool save(const std::string &folder, const char *name, const std::vector<uint8_t> &bytes)
{
    std::ofstream file(folder + "/" + name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

int main(int argc, char **argv)
{
    const std::string folder = argc > 1 ? argv[1] : ".";
    bool ok = true;

    // What Windows writes for a shortcut to a system program: the expanded path in LinkInfo and the
    // path with its variable in the EnvironmentVariableDataBlock.
    LnkContents environment;
    environment.localBasePath = u"C:\\Windows\\notepad.exe";
    environment.environmentTarget = u"%SystemRoot%\\notepad.exe";
    environment.workingDirectory = u"%HOMEDRIVE%%HOMEPATH%";
    ok &= save(folder, "environment-target.lnk", writeLnk(environment));

    LnkContents arguments;
    arguments.localBasePath = u"C:\\Program Files\\T\u00f6\u00f6ls\\app.exe";
    arguments.name = u"Tool with arguments";
    arguments.workingDirectory = u"C:\\Users\\Public\\Work Files";
    arguments.arguments = u"--open \"C:\\My Files\\report.txt\" -v";
    ok &= save(folder, "arguments.lnk", writeLnk(arguments));

    LnkContents library;
    library.localBasePath = u"C:\\Tools\\app.exe";
    library.iconLocation = u"C:\\Windows\\System32\\shell32.dll";
    library.iconIndex = 5;
    ok &= save(folder, "icon-library.lnk", writeLnk(library));

    // A negative index names an icon by its resource id; the reader takes icon 0 then.
    LnkContents negative;
    negative.localBasePath = u"C:\\Tools\\app.exe";
    negative.iconLocation = u"%ProgramFiles%\\Tools\\app.exe";
    negative.iconEnvironment = u"%ProgramFiles%\\Tools\\app.exe";
    negative.iconIndex = -101;
    ok &= save(folder, "negative-icon.lnk", writeLnk(negative));

    // Only a relative path, as written for shortcuts on removable media.
    LnkContents relative;
    relative.relativePath = u"..\\icons\\app.exe";
    ok &= save(folder, "relative.lnk", writeLnk(relative));

    // StringData in the ANSI code page (IsUnicode clear), as older programs write it.
    LnkContents ansi;
    ansi.localBasePath = u"C:\\Caf\u00e9\\menu.exe";
    ansi.workingDirectory = u"C:\\Caf\u00e9";
    ansi.arguments = u"/carte cr\u00e8me";
    ansi.unicode = false;
    ok &= save(folder, "ansi.lnk", writeLnk(ansi));

    // The arguments shortcut cut in half: the string data ends in the middle.
    std::vector<uint8_t> truncated = writeLnk(arguments);
    truncated.resize(truncated.size() / 2);
    ok &= save(folder, "truncated.lnk", truncated);

    if (!ok)
        std::fprintf(stderr, "make-fixtures: could not write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
