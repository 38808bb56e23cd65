#pragma once

#include <QString>

class RunItem;

// A new run item for a file dropped from outside, given by its local path (empty for a URL that names
// no local file). A shortcut (symbolic link, .lnk or .desktop file) contributes its target, arguments,
// working directory and icon; any other file, folder or document is started as itself from its own
// folder. The item has no id and no position yet; the caller owns it.
RunItem *runItemFromDroppedFile(const QString &localPath);
