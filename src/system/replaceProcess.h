// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Runs `program` in place of this process (execv), with the same process id, arguments (argv[0]
// included), environment and open files; descriptors opened close-on-exec are not passed on.
// Returns only when that failed, with the reason in `error`.
void replaceProcess(const QString &program, char **argv, QString *error);
