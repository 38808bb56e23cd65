// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <sys/types.h>

// Starting a program apart from Pexo: in a session of its own (no controlling terminal, not in Pexo's
// process group, so that neither quitting Pexo nor closing the terminal it was started from reaches
// it), with its standard streams on the null device, no file descriptor of Pexo's, and default
// signal handling. No shell is involved: the arguments reach the program exactly as given.
namespace SessionProcess {

struct Started
{
    pid_t pid = -1; // the started process, a child of this one; -1 when nothing started
    int error = 0;  // the errno value of the failed start (of the exec, or the change of folder)
};

// `program` is an absolute path; `directory` an existing folder.
Started start(const QString &program, const QStringList &arguments, const QString &directory);

// Waits for a started process to end and reaps it: its exit status, or minus the signal that ended
// it. Blocks; INT_MIN when the process is not a child of this one.
int waitForExit(pid_t pid);

// Reaps a started process if it has ended: true and its code (as above) then, false while it runs.
bool reapIfEnded(pid_t pid, int *code);

} // namespace SessionProcess
