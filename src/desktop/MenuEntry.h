// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QByteArray;

// What the desktop's application menu needs of one desktop entry (.desktop file) held in memory:
// whether it is an application at all, whether the menu shows it, and the texts and icon of its line.
// Read with GLib's GKeyFile, so values unescape and translations resolve as on the desktop; nothing
// else of the file is looked at, and nothing on disk is touched (see InstalledApplications for the
// checks that need the file system).
struct MenuEntry
{
    // An entry that cannot be read (not a key file, or larger than DesktopEntry::MaximumSize), or whose
    // Type is not Application, reads as not an application.
    static MenuEntry read(const QByteArray &bytes);

    // OnlyShowIn / NotShowIn against the current desktops, in their order: the first desktop that
    // either list names decides; when none is named, an entry with OnlyShowIn is not shown.
    bool shownIn(const QStringList &currentDesktops) const;

    bool isApplication = false;
    bool hidden = false;    // Hidden=true: the entry counts as deleted
    bool noDisplay = false; // NoDisplay=true: installed, but not for the menu
    QStringList onlyShowIn;
    QStringList notShowIn;
    QString tryExec;     // TryExec= as written
    QString execProgram; // the program of Exec= (its first word), empty when Exec= is missing or unsplittable
    // Localized for the current language settings.
    QString name;
    QString genericName;
    QString comment;
    QStringList keywords;
    QString icon; // Icon=: a theme name or a file
};
