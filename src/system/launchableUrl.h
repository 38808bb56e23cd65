// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

// The URL that `text` names when it is one (a scheme of at least two characters, so that a Windows
// drive letter is not taken for one), with file: URLs turned into local paths. A null URL when
// `text` is not a URL.
QUrl launchableUrl(const QString &text);
