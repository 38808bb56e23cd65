// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The user's terminal emulator, for programs that need a terminal (desktop entries with
// Terminal=true): the emulator's program and the option after which it takes the program to run and
// that program's arguments.
struct TerminalEmulator
{
    QString program;           // absolute path; empty when none was found
    QStringList executeOption; // e.g. "-e", "--", or nothing for emulators that take the program as is

    bool isValid() const { return !program.isEmpty(); }
    // The emulator's arguments that run `argv` (a program and its arguments) inside it.
    QStringList argumentsFor(const QStringList &argv) const { return executeOption + argv; }

    // Chosen the way Debian and freedesktop desktops choose: $TERMINAL when it is set and names a
    // program that exists, then x-terminal-emulator, then xdg-terminal-exec, then the common emulators.
    // Programs are looked up on PATH. Invalid when none exists.
    static TerminalEmulator find();

    // The execute option of the emulator called `programName` (a name or a path); "-e", the
    // convention x-terminal-emulator and $TERMINAL follow, for emulators not known here.
    static QStringList executeOptionFor(const QString &programName);
};
