// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;

// What starting a local path means, decided by what is there: a program is started, everything else
// is opened with the desktop's default application.
enum class FileKind
{
    Missing,  // nothing there (or a path that cannot lead anywhere)
    NoAccess, // there, but the user may not look at it
    Program,  // a regular file with the execute bit that starts with an ELF header or "#!"
    Openable, // a document, a folder, or an executable file that is not a program (say, on vfat)
};

// Reads at most the first four bytes of a regular file and never blocks (a pipe is not read).
FileKind fileKind(const QString &path);
