// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The program's own command-line options, read before anything else exists (no Qt application
// object, no display). Qt's own options (-platform, -style, -display, ...) are accepted and left for
// the application object.
struct CommandLine
{
    enum class Action
    {
        Start,   // no option: start, or bring the running instance's window forward
        Show,    // --show
        Toggle,  // --toggle
        Quit,    // --quit
        Export,  // --export FILE
        Import,  // --import FILE
        Help,    // --help: print `text` and end
        Version, // --version: print `text` and end
        Invalid, // print `text` (the error) and end with a failure
    };

    Action action = Action::Start;
    QString path; // Export and Import: the file as given
    QString text;

    static CommandLine parse(const QStringList &arguments);
    static QString versionText();
};
