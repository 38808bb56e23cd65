// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "launch/LaunchFailure.h"

#include <QString>

// What to start: a local file or folder, or a URL, with the arguments and working folder a program
// gets.
struct LaunchRequest
{
    QString file;
    QString parameters; // a command line, split the way QProcess::splitCommand splits it
    QString directory;  // the working folder; empty means the user's home folder
    bool wait = false;  // wait for the started process (the program, or the opener) to end
    // The name the user knows the start by. Failures that only show after the start are reported
    // under it (LaunchMonitor); without a name they are not reported.
    QString name;
};

struct LaunchResult
{
    Launch::Failure failure = Launch::Failure::None;
    int code = 0; // see Launch::Failure

    explicit operator bool() const { return failure == Launch::Failure::None; }
};

// Starts a request the way the desktop does:
// - a local program (executable and starting with an ELF header or "#!") is started directly, no
//   shell, with the parameters split into arguments, in the working folder, in a session of its own
//   with its standard streams on the null device (SessionProcess);
// - any other local file or folder, and a URL, is opened with the desktop's default application:
//   xdg-open when it is on PATH, QDesktopServices otherwise.
// Refusals and failures that show at once come back in the result; the started processes are then
// watched by LaunchMonitor, never waited for unless asked.
LaunchResult launch(const LaunchRequest &request);
