#pragma once

#include <QString>

class RunItem;

// A new run item for a file dropped from outside: a shortcut (symbolic link, .lnk or .desktop file)
// contributes its target, arguments, working directory and icon; any other file, folder or document
// is started as itself from its own folder. The caller owns the item.
RunItem *runItemFromDroppedFile(const QString &path);
