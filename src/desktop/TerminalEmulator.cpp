// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/TerminalEmulator.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

struct Known
{
    const char *name;
    QStringList option;
};

// Each with the option after which the rest of its command line is the program and its arguments,
// in the order they are tried when neither $TERMINAL nor the system's choice names one. xterm, the
// oldest and plainest, comes last.
const QList<Known> &knownEmulators()
{
    static const QList<Known> known = {
        {"x-terminal-emulator", {QStringLiteral("-e")}}, // Debian's alternative: "-e" by policy
        {"xdg-terminal-exec", {}},
        {"gnome-terminal", {QStringLiteral("--")}},
        {"konsole", {QStringLiteral("-e")}},
        {"xfce4-terminal", {QStringLiteral("-x")}},
        {"mate-terminal", {QStringLiteral("-x")}},
        {"terminator", {QStringLiteral("-x")}},
        {"kgx", {QStringLiteral("--")}},
        {"alacritty", {QStringLiteral("-e")}},
        {"kitty", {}},
        {"foot", {}},
        {"wezterm", {QStringLiteral("start"), QStringLiteral("--")}},
        {"urxvt", {QStringLiteral("-e")}},
        {"st", {QStringLiteral("-e")}},
        {"xterm", {QStringLiteral("-e")}},
    };
    return known;
}

QString locate(const QString &program)
{
    if (!program.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(program);
    const QFileInfo info(program);
    return info.isAbsolute() && info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

} // namespace

QStringList TerminalEmulator::executeOptionFor(const QString &programName)
{
    const QString name = QFileInfo(programName).fileName();
    for (const Known &known : knownEmulators()) {
        if (name == QLatin1String(known.name))
            return known.option;
    }
    return {QStringLiteral("-e")};
}

TerminalEmulator TerminalEmulator::find()
{
    const QString chosen = qEnvironmentVariable("TERMINAL").trimmed();
    if (!chosen.isEmpty()) {
        const QString path = locate(chosen);
        if (!path.isEmpty())
            return {path, executeOptionFor(chosen)};
    }
    for (const Known &known : knownEmulators()) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(known.name));
        if (!path.isEmpty())
            return {path, known.option};
    }
    return {};
}
