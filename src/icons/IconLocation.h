// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The text a run item keeps to say where its icon comes from: a file path, optionally followed by a
// colon and a zero-based icon index. Only the last colon separates, and only when a non-negative
// decimal number follows it; otherwise the whole text is the path and the index is 0.
struct IconLocation
{
    QString path;
    int index = 0;

    static IconLocation parse(const QString &text);
    // The same text read for the icon picker, which opens on the file the text names: every last colon
    // after the first two characters separates (a drive letter's colon, as in "C:", never does), also
    // when no index follows it, and an index that is not a non-negative number reads as 0. A half-typed
    // or damaged location thus still opens the picker on its file.
    static IconLocation parseLoosely(const QString &text);
};
