// SPDX-License-Identifier: GPL-3.0-or-later
#include "start/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <utility>

#ifndef PEXO_VERSION
#error "PEXO_VERSION must name the program's version"
#endif

namespace {

// Options that Qt's application objects and its X11 platform plugin take from the command line; they
// are accepted here without a word and reach Qt unchanged.
const char *const kQtOptionsWithValue[] = {
    "platform",
    "platformpluginpath",
    "platformtheme",
    "plugin",
    "qwindowgeometry",
    "geometry",
    "qwindowtitle",
    "title",
    "qwindowicon",
    "icon",
    "session",
    "style",
    "stylesheet",
    "display",
    "name",
    "visual",
    "qmljsdebugger",
};
// These take no value; they are registered hidden, like the options above, so the parser accepts
// them instead of failing on an unknown option.
const char *const kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// The file name of the first argument, so "/usr/bin/pexo" gives "pexo"; an empty list or a first
// argument ending in "/" falls back to "pexo".
QString programName(const QStringList &arguments)
{
    const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    return name.isEmpty() ? QStringLiteral("pexo") : name;
}

// The text is the message and a hint, such as "pexo: unexpected argument 'x'" followed by "Try
// 'pexo --help' for more information.".
CommandLine invalid(const QString &error, const QString &program)
{
    CommandLine result;
    result.action = CommandLine::Action::Invalid;
    result.text = QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, error);
    return result;
}

} // namespace

QString CommandLine::versionText()
{
    // PEXO_VERSION must expand to a string literal, since it is joined to "pexo " at compile time.
    return QStringLiteral("pexo " PEXO_VERSION "\n");
}

CommandLine CommandLine::parse(const QStringList &arguments)
{
    const QString program = programName(arguments);
    QCommandLineParser parser;
    // Qt's own options are single words after one dash ("-platform"); so are ours ("-show" works).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine", "Pexo keeps your programs, documents and folders in a window in the system tray.\n"
                       "Without options it starts, or brings the window of the Pexo that runs already to "
                       "the front.\nIt keeps its catalogue (Pexo.sqlite) in the current folder."));

    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
                                  QCoreApplication::translate("CommandLine", "Show this help and exit."));
    const QCommandLineOption version(
        {QStringLiteral("v"), QStringLiteral("version")},
        QCoreApplication::translate("CommandLine", "Show the version and exit."));
    const QCommandLineOption show(
        QStringLiteral("show"),
        QCoreApplication::translate("CommandLine", "Bring the window to the front (start Pexo if needed)."));
    const QCommandLineOption toggle(
        QStringLiteral("toggle"),
        QCoreApplication::translate("CommandLine", "Show the window, or hide it when it is shown and active "
                                                   "(start Pexo if needed). Bind this to a key."));
    const QCommandLineOption quit(
        QStringLiteral("quit"),
        QCoreApplication::translate("CommandLine", "End the running Pexo (nothing happens when none runs)."));
    const QCommandLineOption exportOption(
        QStringLiteral("export"),
        QCoreApplication::translate("CommandLine", "Write the whole catalogue to FILE as JSON."),
        QStringLiteral("FILE"));
    const QCommandLineOption importOption(
        QStringLiteral("import"),
        QCoreApplication::translate("CommandLine",
                                    "Add the categories in the JSON file FILE to the catalogue."),
        QStringLiteral("FILE"));
    // Qt's options are registered with a value, so "-platform xcb" takes "xcb" as its value
    // instead of leaving it as an unexpected positional argument.
    parser.addOptions({help, version, show, toggle, quit, exportOption, importOption});
    for (const char *name : kQtOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : kQtFlags) {
        QCommandLineOption option(QString::fromLatin1(name), QString());
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    // parse, unlike process, neither prints nor exits on an unknown option, so the error comes
    // back as an Invalid result.
    if (!parser.parse(arguments))
        return invalid(parser.errorText(), program);
    // Any positional argument is an error; only the first is named.
    if (!parser.positionalArguments().isEmpty())
        return invalid(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()),
                       program);

    CommandLine result;
    // Help is tested before version and before the actions, so "--help --quit" only shows help.
    if (parser.isSet(help)) {
        result.action = Action::Help;
        // Qt names the program by the application object's arguments, which do not exist yet.
        const QString text = parser.helpText();
        // The first line of Qt's help text, its usage line, is replaced; the rest from its first
        // newline on is kept.
        result.text =
            QStringLiteral("Usage: %1 [options]").arg(program) + text.mid(text.indexOf(QLatin1Char('\n')));
        return result;
    }
    if (parser.isSet(version)) {
        result.action = Action::Version;
        result.text = versionText();
        return result;
    }

    // The actions that exclude one another; each one set counts towards chosen, and with a single
    // one the loop stores its action.
    const std::pair<const QCommandLineOption *, Action> actions[] = {
        {&show, Action::Show},           {&toggle, Action::Toggle},       {&quit, Action::Quit},
        {&exportOption, Action::Export}, {&importOption, Action::Import},
    };
    int chosen = 0;
    for (const auto &[option, action] : actions) {
        if (!parser.isSet(*option))
            continue;
        ++chosen;
        result.action = action;
        if (action == Action::Export || action == Action::Import) {
            // A repeated option gives several values, so "--export a --export b" is refused;
            // "--export=" gives one empty value and is refused as well.
            const QStringList values = parser.values(*option);
            if (values.size() > 1)
                return invalid(QStringLiteral("--%1 takes one file").arg(option->names().first()), program);
            result.path = values.first();
            if (result.path.isEmpty())
                return invalid(QStringLiteral("--%1 needs a file name").arg(option->names().first()),
                               program);
        }
    }
    // Counted after the loop, so "--show --quit" is refused here, unless a file error above has
    // already returned.
    if (chosen > 1)
        return invalid(QStringLiteral("give only one of --show, --toggle, --quit, --export and --import"),
                       program);
    // With none of the actions, the result keeps CommandLine's default action and an empty path.
    return result;
}
