// SPDX-License-Identifier: GPL-3.0-or-later
#include "icons/IconLocation.h"

// Without a colon the whole text is the path; for example "a.dll:3" gives "a.dll" and 3, and
// "a.dll:x" stays whole with index 0.
IconLocation IconLocation::parse(const QString &text)
{
    IconLocation location{text, 0};
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return location;
    bool ok = false;
    // Base 10 and the ok flag reject an empty or non-numeric tail, so "a.dll:" keeps its colon in
    // the path.
    const int index = QStringView(text).mid(colon + 1).toInt(&ok, 10);
    if (ok && index >= 0) {
        location.path = text.left(colon);
        location.index = index;
    }
    return location;
}

IconLocation IconLocation::parseLoosely(const QString &text)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    // A colon at index 0 or 1 (as in "C:icon") never separates.
    if (colon < 2)
        return {text, 0};
    const IconLocation strict = parse(text);
    // The strict index counts only when parse split at this same colon. So "C:\a.exe:x" gives path
    // "C:\a.exe" and index 0.
    return {text.left(colon), strict.path.size() == colon ? strict.index : 0};
}
