// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desktop/ShortcutFields.h"

#include <QPixmap>
#include <QString>

// Reads one shortcut: a Windows .lnk file, a freedesktop .desktop file or a symbolic link. Short-lived,
// one per shortcut. Nothing is read on construction; the file is read once, on the first request, and
// every getter answers from that one reading. A file that is not a valid shortcut gives empty texts
// and a null icon.
class ShortcutReader
{
public:
    explicit ShortcutReader(const QString &shortcutPath);
    ShortcutReader(const ShortcutReader &) = delete;
    ShortcutReader &operator=(const ShortcutReader &) = delete;

    // The target as stored: a .lnk path keeps its environment variables unexpanded; the program of a
    // desktop entry is looked up on PATH; a symbolic link gives its target as an absolute path.
    QString path();
    QString arguments();
    QString workingDirectory();
    // The icon file (or icon-theme name) the shortcut names, without an index; once icon() has run,
    // "file:index" of the icon it found, or again the named file when it found none.
    QString iconLocation();
    // The icon index the shortcut names alongside iconLocation(); negative values name a resource id.
    int iconIndex();
    // The named icon (a negative index counts as 0), or else the target's first icon.
    QPixmap icon();
    // What a file manager shows: the localized Name= of a desktop entry, otherwise the file's
    // complete base name.
    QString displayName();
    // A terminal program read as the plain program, since no terminal emulator was found to run it in.
    bool needsTerminal();

    // A symbolic link, or a file whose name ends in .lnk or .desktop (any case).
    static bool isShortcut(const QString &path);

private:
    void load();

    bool loaded = false; // the one reading of the file has happened (whatever it found)
    bool pathRead = false;
    QString shortcutPath;
    QString targetPath;
    QString m_arguments;
    QString m_workingDirectory;
    QString m_iconLocation;
    int m_iconIndex = -1;
    QPixmap m_icon;
    // Stands in for the shell's link object: what the reading of the file found.
    ShortcutFields m_stored;
};
