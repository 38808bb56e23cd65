// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desktop/ShortcutFields.h"

#include <QStringList>

class QByteArray;

// Reads a freedesktop desktop entry (.desktop) held in memory, the way the desktop does (GLib's
// GKeyFile and g_shell_parse_argv).
class DesktopEntry
{
public:
    static constexpr qint64 MaximumSize = 1024 * 1024;

    // Type=Application: the program of Exec= (looked up on PATH unless it is a path) is the target, the
    // remaining arguments with their field codes expanded are the arguments (%c the name, %i the icon,
    // %k `entryPath`; the codes for files and URLs stand for nothing); Path= is the working directory.
    // With Terminal=true the target is the user's terminal emulator, and its execute option, the
    // program and the program's arguments are the arguments; when there is no terminal emulator, the
    // plain program with needsTerminal set. Type=Link: URL= is the target (a local path for file:
    // URLs). Icon= is the icon location (a theme name loses an image extension). The name is the Name=
    // localized for the current language settings. An entry the desktop would not show or cannot
    // start (Hidden=true, TryExec= or the Exec= program missing or not executable, Exec= that cannot
    // be split, another Type), and a terminal entry whose command line the stored arguments cannot
    // carry (an empty argument), reads as empty fields.
    static ShortcutFields parse(const QByteArray &bytes, const QString &entryPath = QString());

    // Joins arguments into one text that QProcess::splitCommand splits into the same arguments again
    // (empty arguments cannot be expressed there and are left out).
    static QString joinArguments(const QStringList &arguments);
};
