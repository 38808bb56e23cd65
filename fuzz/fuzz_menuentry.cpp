// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the menu's reading of desktop entries: any package (or the user) can put a
// .desktop file into an applications folder, so its bytes are outside input.
#include "desktop/MenuEntry.h"

#include <QByteArray>
#include <QStringList>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const MenuEntry entry = MenuEntry::read(bytes);
    // Every text is used: the list shows and searches them.
    qsizetype total = entry.name.size() + entry.genericName.size() + entry.comment.size() +
                      entry.icon.size() + entry.tryExec.size() + entry.execProgram.size();
    for (const QString &keyword : entry.keywords)
        total += keyword.size();
    const bool shown = entry.shownIn({QStringLiteral("GNOME"), QStringLiteral("KDE")});
    return total < 0 && shown ? 1 : 0;
}
