// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The values one shortcut file holds, as read by one of the format readers (LnkFile, DesktopEntry).
// A file that is not a valid shortcut reads as all-empty fields.
struct ShortcutFields
{
    QString target;
    QString arguments;
    QString workingDirectory;
    QString iconLocation; // an icon file or an icon-theme name, without an index
    int iconIndex = 0;
    QString name; // the name a file manager shows, when the format has one
    // A program that needs a terminal, stored as the plain program because no terminal emulator was
    // found to run it in.
    bool needsTerminal = false;
};
