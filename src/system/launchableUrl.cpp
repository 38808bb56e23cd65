// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/launchableUrl.h"

#include <QRegularExpression>

QUrl launchableUrl(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (!scheme.match(text).hasMatch())
        return {};
    // Tolerant: spaces and other characters a user types into an address are encoded, not refused.
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return {};
    return url;
}
