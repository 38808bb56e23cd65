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
};
