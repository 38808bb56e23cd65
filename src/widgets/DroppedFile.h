// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QUrl;
class RunItem;

// Longer addresses are not links a user keeps (data: URLs carrying whole files, say).
constexpr int MaxDroppedUrlLength = 8192;

// A new run item for a file dropped from outside, given by its local path (empty for a URL that names
// no local file). A shortcut (symbolic link, .lnk or .desktop file) contributes its target, arguments,
// working directory and icon; any other file, folder or document is started as itself from its own
// folder. The item has no id and no position yet; the caller owns it.
// A shortcut to a terminal program for which no terminal emulator was found becomes the plain program,
// and the launch monitor hears of it.
RunItem *runItemFromDroppedFile(const QString &localPath);

// A new run item for a dropped URL: a local file as runItemFromDroppedFile; any other address (a web
// page, a mail address) becomes an item whose path is the URL, named by its host. An address that is
// relative, broken or overlong gives an item without a name or file, which the controller refuses.
RunItem *runItemFromDroppedUrl(const QUrl &url);
