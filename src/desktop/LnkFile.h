// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desktop/ShortcutFields.h"

class QByteArray;

// Reads a Windows shortcut (.lnk, MS-SHLLINK) held in memory, through liblnk.
class LnkFile
{
public:
    // Larger files are refused unread: a shortcut is a few kilobytes, and liblnk allocates what the
    // file's size fields claim.
    static constexpr qint64 MaximumSize = 1024 * 1024;

    // The target is the path as stored, with environment variables unexpanded: the
    // EnvironmentVariableDataBlock when present, otherwise the LinkInfo local or network path, otherwise
    // the relative path resolved against `shortcutFolder`. The texts keep Windows separators.
    static ShortcutFields parse(const QByteArray &bytes, const QString &shortcutFolder);
};
