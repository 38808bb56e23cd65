// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QStringList>

// One application of the desktop's menu: the desktop entry that wins for its desktop-file ID, with
// the texts and icon of its line.
struct InstalledApplication
{
    QString id;       // the desktop-file ID, e.g. "org.example.Editor.desktop" or "kde-editor.desktop"
    QString filePath; // the .desktop file that provides it
    QString name;
    QString genericName;
    QString comment;
    QStringList keywords;
    QString icon; // Icon= as written: a theme name or a file
};

// The applications that the desktop's menu shows, found as the desktop finds them: the desktop entries
// under "applications" in $XDG_DATA_HOME and in every $XDG_DATA_DIRS folder (the base-directory
// defaults when unset). An entry's desktop-file ID is its path below "applications" with "/" turned
// into "-"; of several entries with one ID the one in the first folder wins, whatever it says. An
// entry is listed when it is an application with a name that is neither Hidden nor NoDisplay, that
// OnlyShowIn/NotShowIn show on the current desktop ($XDG_CURRENT_DESKTOP), and whose TryExec and Exec
// programs exist.
class InstalledApplications
{
public:
    // The "applications" folders, most important first.
    static QStringList applicationDirectories();
    // $XDG_CURRENT_DESKTOP, split at ":".
    static QStringList currentDesktops();

    // In no particular order.
    static QList<InstalledApplication> scan();
    static QList<InstalledApplication> scan(const QStringList &applicationDirectories,
                                            const QStringList &currentDesktops);
};
