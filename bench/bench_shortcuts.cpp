// SPDX-License-Identifier: GPL-3.0-or-later
// Time to read the text values of a shortcut (path, arguments, working directory, icon location,
// display name) with a fresh ShortcutReader, for each kind of shortcut, and to read 1,000 generated
// desktop entries. The icon is left out: it is extractIcon's cost, measured by the icon benchmarks.

#include "../tests/data/shortcuts/LnkWriter.h"
#include "desktop/ShortcutReader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Each read adds its string lengths here, so the reads have a visible effect. main returns 1 if
// the total stays zero.
int sink = 0;

// A new ShortcutReader is made on every call, so opening and parsing the file are part of each
// timed read.
void readAll(const QString &path)
{
    ShortcutReader reader(path);
    sink += int(reader.path().size() + reader.arguments().size() + reader.workingDirectory().size() +
                reader.iconLocation().size() + reader.displayName().size());
}

// Median over rounds of the time per call, in microseconds.
double microsecondsPerRead(const QStringList &paths, int rounds)
{
    // Each entry is one round's time divided by the number of paths, so it is per read. For
    // example, 7 rounds sort to 7 entries, and index 3 is the median.
    std::vector<double> perRead;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (const QString &path : paths)
            readAll(path);
        perRead.push_back(double(timer.nsecsElapsed()) / 1000.0 / double(paths.size()));
    }
    std::sort(perRead.begin(), perRead.end());
    return perRead[perRead.size() / 2];
}

// Succeeds only if the file opened and every byte was written. A short write counts as a failure.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The number appears in Name, Name[de], Exec and Path, so every generated entry differs. Exec also
// carries nested quoting and a %U field code, so the reader has unquoting to do on each read.
QByteArray desktopEntry(int number)
{
    return QByteArray("[Desktop Entry]\nType=Application\nName=Program ") + QByteArray::number(number) +
           "\nName[de]=Programm " + QByteArray::number(number) +
           "\nComment=A generated entry\n"
           "Exec=sh -c \"echo \\\\\"entry " +
           QByteArray::number(number) + "\\\\\"\" %U\nPath=/srv/work/" + QByteArray::number(number) +
           "\nIcon=utilities-terminal\nCategories=Utility;\n";
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Turns off the project's debug logging, so log output does not land in the timings.
    QLoggingCategory::setFilterRules(QStringLiteral("pexo.*.debug=false"));

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    // Sets both a local base path and an environment-variable target, along with arguments
    // containing a quoted path with spaces. The icon index is written but never read by readAll.
    LnkContents contents;
    contents.localBasePath = u"C:\\Program Files\\Tools\\app.exe";
    contents.environmentTarget = u"%ProgramFiles%\\Tools\\app.exe";
    contents.workingDirectory = u"C:\\Users\\Public\\Work";
    contents.arguments = u"--open \"C:\\My Files\\report.txt\" -v";
    contents.iconLocation = u"C:\\Windows\\System32\\shell32.dll";
    contents.iconIndex = 5;
    const std::vector<uint8_t> lnk = writeLnk(contents);
    const QString lnkPath = dir.filePath("tool.lnk");
    const QString desktopPath = dir.filePath("tool.desktop");
    const QString linkPath = dir.filePath("tool-link");
    // Three kinds of shortcut are made: a .lnk, a .desktop entry, and a symbolic link to that
    // entry. Any failure ends the program with status 1.
    if (!write(lnkPath, QByteArray(reinterpret_cast<const char *>(lnk.data()), qsizetype(lnk.size()))) ||
        !write(desktopPath, desktopEntry(0)) || !QFile::link(desktopPath, linkPath))
        return 1;

    // Each of the 1,000 reads in this set touches a different file, unlike the repeated
    // single-file sets.
    QDir(dir.path()).mkdir("many");
    QStringList many;
    for (int i = 0; i < 1000; ++i) {
        const QString path = dir.filePath(QStringLiteral("many/entry-%1.desktop").arg(i));
        if (!write(path, desktopEntry(i)))
            return 1;
        many.append(path);
    }

    // Each single-file case reads the same path 1,000 times per round, so its figure is an average
    // over 1,000 calls.
    constexpr int Repeats = 1000;
    const auto repeated = [](const QString &path) {
        QStringList paths;
        for (int i = 0; i < Repeats; ++i)
            paths.append(path);
        return paths;
    };
    // Warm-up (file cache, GLib's language list) and a check that every kind reads a target.
    for (const QString &path : {lnkPath, desktopPath, linkPath, many.last()}) {
        // An empty target means the reader got nothing from that kind of file, and the timings
        // would be meaningless.
        if (ShortcutReader(path).path().isEmpty()) {
            std::fprintf(stderr, "no target read from %s\n", qPrintable(path));
            return 1;
        }
    }

    std::printf("%-34s %12s\n", "shortcut kind (five values + name)", "us per read");
    std::printf("%-34s %12.1f\n", ".lnk (liblnk)", microsecondsPerRead(repeated(lnkPath), 7));
    std::printf("%-34s %12.1f\n", ".desktop (GKeyFile)", microsecondsPerRead(repeated(desktopPath), 7));
    std::printf("%-34s %12.1f\n", "symbolic link", microsecondsPerRead(repeated(linkPath), 7));
    // Microseconds per entry times 1,000 entries, divided by 1,000, gives milliseconds. For
    // example, 20 µs per entry prints as 20.0 ms for all of them.
    const double perEntry = microsecondsPerRead(many, 7);
    std::printf("%-34s %12.1f   (%.1f ms for all 1,000)\n", "1,000 different .desktop files", perEntry,
                perEntry * double(many.size()) / 1000.0);
    return sink == 0 ? 1 : 0;
}
