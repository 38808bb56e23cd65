// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The lengths that the catalogue's schema declares for its texts. The store keeps longer values whole
// (catalogues written elsewhere may hold them), but the program bounds what it shows and what the user
// types in to these.
namespace FieldLengths {

constexpr int Name = 128; // varchar(128): category and run item names
constexpr int Path = 255; // varchar(255): file path, arguments, working directory, icon location

// `text` when it has at most `length` characters; otherwise its start cut to `length` characters with
// an ellipsis as the last one, so that no view ever lays out a name of megabytes.
inline QString elided(const QString &text, int length)
{
    if (text.size() <= length || length < 1)
        return text;
    qsizetype keep = length - 1;
    // Never half a character that takes two UTF-16 units.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QChar(0x2026);
}

} // namespace FieldLengths
