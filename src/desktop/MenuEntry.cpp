// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/MenuEntry.h"

#include "desktop/DesktopEntry.h"
#include "desktop/DesktopKeyFile.h"

#include <QByteArray>

MenuEntry MenuEntry::read(const QByteArray &bytes)
{
    MenuEntry entry;
    // Empty input or input over the size bound returns the default entry, with isApplication
    // false, before GKeyFile sees any of it.
    if (bytes.isEmpty() || bytes.size() > DesktopEntry::MaximumSize)
        return entry;
    DesktopKeyFile file;
    // A file that fails to load, or whose Type is anything other than Application (such as Link or
    // Directory), returns here with every field left at its default.
    if (!file.load(bytes) || file.string("Type") != QLatin1String("Application"))
        return entry;

    entry.isApplication = true;
    entry.hidden = file.boolean("Hidden");
    entry.noDisplay = file.boolean("NoDisplay");
    entry.onlyShowIn = file.stringList("OnlyShowIn");
    entry.notShowIn = file.stringList("NotShowIn");
    entry.tryExec = file.string("TryExec");
    // The program of Exec=, the way the desktop splits the line before starting it.
    entry.execProgram = file.execWords().value(0);
    entry.name = file.localeString("Name");
    entry.genericName = file.localeString("GenericName");
    entry.comment = file.localeString("Comment");
    entry.keywords = file.localeStringList("Keywords");
    entry.icon = file.string("Icon");
    return entry;
}

bool MenuEntry::shownIn(const QStringList &currentDesktops) const
{
    // The two lists are checked against each desktop in turn. OnlyShowIn is tested first, so a
    // desktop named in both lists shows the entry. Example: onlyShowIn {"KDE"}, notShowIn
    // {"GNOME"}, current {"GNOME", "KDE"}: GNOME comes first and is only in notShowIn, so the
    // result is false.
    for (const QString &desktop : currentDesktops) {
        if (onlyShowIn.contains(desktop))
            return true;
        if (notShowIn.contains(desktop))
            return false;
    }
    // Also reached with an empty currentDesktops list, so then only the presence of OnlyShowIn
    // decides.
    return onlyShowIn.isEmpty();
}
