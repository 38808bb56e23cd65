// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared body of the shortcut fuzz targets: the bytes become a file of the given name, which goes
// through every text getter of ShortcutReader. icon() is left out: it only hands the parsed location
// to extractIcon, which has its own target, and would make the fuzzer open arbitrary paths of this
// machine.

#include "desktop/ShortcutReader.h"

#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

inline QTemporaryDir *shortcutFuzzDir = nullptr;

inline int initializeShortcutFuzzer(int *argc, char ***argv)
{
    // The reader holds a QPixmap, which wants a GUI application even when it stays null.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    // One debug line per rejected input would slow the run down to the speed of the terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("pexo.*.debug=false"));
    shortcutFuzzDir = new QTemporaryDir;
    return shortcutFuzzDir->isValid() ? 0 : 1;
}

inline int readShortcutFile(const char *fileName, const uint8_t *data, size_t size)
{
    const QString path = shortcutFuzzDir->filePath(QString::fromLatin1(fileName));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    ShortcutReader reader(path);
    reader.path();
    reader.arguments();
    reader.workingDirectory();
    reader.iconLocation();
    reader.iconIndex();
    reader.displayName();
    reader.needsTerminal();
    return 0;
}
