#pragma once

#include "shell/ShortcutFields.h"

#include <QStringList>

class QByteArray;

// Reads a freedesktop desktop entry (.desktop) held in memory, the way the desktop does (GLib's
// GKeyFile and g_shell_parse_argv).
class DesktopEntry
{
public:
    static constexpr qint64 MaximumSize = 1024 * 1024;

    // Type=Application: the program of Exec= (looked up on PATH unless absolute) is the target, the
    // remaining arguments without field codes are the arguments; Path= is the working directory and
    // Icon= the icon location. Type=Link: URL= is the target (a local path for file: URLs). The name is
    // the Name= localized for the current language settings. An entry the desktop would not show or
    // cannot start (Hidden=true, TryExec= or the Exec= program missing, Exec= that cannot be split,
    // another Type) reads as empty fields.
    static ShortcutFields parse(const QByteArray &bytes);

    // Joins arguments into one text that QProcess::splitCommand splits into the same arguments again
    // (empty arguments cannot be expressed there and are left out).
    static QString joinArguments(const QStringList &arguments);
};
