// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Performs `verb` on `file` (see launch() in Launcher.h for what starting means): a program is started
// directly with `parameters` split into arguments (no shell) in `directory` (empty: the home folder);
// anything else, URLs included, is opened with the desktop's default application. An empty verb
// means "open"; every other verb is refused. A file that does not exist is refused before anything
// starts. `show` has no meaning on this platform, `wait` waits for the started process to end.
// Returns whether the request was accepted.
bool launchFile(const QString &file, const QString &parameters, const QString &directory, bool show,
                bool wait, const QString &verb);
