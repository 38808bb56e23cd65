// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace Launch {
Q_NAMESPACE

// Why a start failed. Each value is something the user can be told in plain words (the application's
// launch feedback words them); `code` values that come with some of them are named beside them.
enum class Failure
{
    None,
    NothingToStart,       // the item names no file
    FileMissing,          // nothing exists at the item's path (any more)
    WorkingFolderMissing, // the working folder is not an existing folder
    PermissionDenied,     // the user may not read, open or run it
    NotRunnable,          // the system cannot run the file as a program
    PartMissing,          // a program it needs is missing (its interpreter, a library): exec or exit 127
    EndedAtOnce,          // the program ended with an error right after its start; code: exit status, or
                          // minus the signal that ended it
    NoApplication,        // no application is set up to open this kind of file
    OpenerFailed,         // the desktop's opener reported an error; code as for EndedAtOnce
    NoTerminal,           // a terminal program was started without a terminal: no terminal emulator found
    AddedWithoutTerminal, // a terminal program was dropped and made a plain program: no terminal emulator
    SystemError,          // the system could not start a process at all; code: the errno value
};
Q_ENUM_NS(Failure)

} // namespace Launch
