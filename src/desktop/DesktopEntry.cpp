// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/DesktopEntry.h"

#include "desktop/DesktopKeyFile.h"
#include "desktop/TerminalEmulator.h"

#include <QByteArray>
#include <QUrl>
#include <glib.h>

namespace {

// What the field codes of an entry stand for when it is started without files or URLs.
struct FieldValues
{
    QString name;      // %c: the translated name
    QString icon;      // %i: "--icon" and this, when the entry has an icon
    QString entryPath; // %k: where the entry itself lies
};

// Expands the field codes of one argument of Exec=. The codes for files and URLs (%f %F %u %U and the
// deprecated ones) stand for nothing here, since a stored item starts without any. "%%" is a literal
// percent sign, and a "%" at the very end stays, as GIO keeps it. An argument that is exactly "%i"
// becomes the two arguments "--icon" and the icon; elsewhere %i stands for nothing.
QStringList expandFieldCodes(const QString &argument, const FieldValues &values)
{
    if (argument == QLatin1String("%i")) {
        if (values.icon.isEmpty())
            return {};
        return {QStringLiteral("--icon"), values.icon};
    }
    QString result;
    result.reserve(argument.size());
    for (qsizetype i = 0; i < argument.size(); ++i) {
        const QChar c = argument.at(i);
        if (c != QLatin1Char('%') || i + 1 == argument.size()) {
            result.append(c);
            continue;
        }
        ++i;
        switch (argument.at(i).unicode()) {
        case '%':
            result.append(c);
            break;
        case 'c':
            result.append(values.name);
            break;
        case 'k':
            result.append(values.entryPath);
            break;
        default:
            break;
        }
    }
    if (result.isEmpty())
        return {};
    return {result};
}

// The program of Exec=, as the desktop looks for it: on PATH unless it is a path, and in every case
// an executable file that exists.
QString findProgram(const QString &program)
{
    gchar *found = g_find_program_in_path(program.toUtf8().constData());
    const QString path = found ? QString::fromUtf8(found) : QString();
    g_free(found);
    return path;
}

bool readApplication(const DesktopKeyFile &file, const FieldValues &values, ShortcutFields *fields)
{
    const QString tryExec = file.string("TryExec");
    if (!tryExec.isEmpty() && findProgram(tryExec).isEmpty())
        return false;

    const QStringList words = file.execWords();
    if (words.isEmpty())
        return false;

    const QString program = findProgram(words.first());
    if (program.isEmpty())
        return false;

    QStringList arguments;
    bool emptyArgument = false;
    for (const QString &argument : words.mid(1)) {
        if (argument.isEmpty())
            emptyArgument = true;
        arguments.append(expandFieldCodes(argument, values));
    }
    fields->workingDirectory = file.string("Path");

    if (file.boolean("Terminal")) {
        const TerminalEmulator terminal = TerminalEmulator::find();
        if (terminal.isValid()) {
            // The stored arguments cannot carry an empty argument; without it, the terminal would run
            // a different command line than the entry's.
            if (emptyArgument)
                return false;
            fields->target = terminal.program;
            fields->arguments =
                DesktopEntry::joinArguments(terminal.argumentsFor(QStringList{program} + arguments));
            return true;
        }
        fields->needsTerminal = true;
    }
    fields->target = program;
    fields->arguments = DesktopEntry::joinArguments(arguments);
    return true;
}

bool readLink(const DesktopKeyFile &file, ShortcutFields *fields)
{
    const QString url = file.string("URL");
    if (url.isEmpty())
        return false;
    const QUrl parsed(url);
    fields->target = parsed.isLocalFile() ? parsed.toLocalFile() : url;
    return true;
}

// Icon= names a file by its absolute path, or a theme icon by its name. A name without a folder that
// ends in an image extension is a theme name written with its file's extension, which desktops
// tolerate and which names no icon without the extension removed.
QString iconLocation(const QString &icon)
{
    if (icon.contains(QLatin1Char('/')))
        return icon;
    for (const char *extension : {".png", ".svg", ".xpm"}) {
        if (icon.size() > 4 && icon.endsWith(QLatin1String(extension), Qt::CaseInsensitive))
            return icon.left(icon.size() - 4);
    }
    return icon;
}

} // namespace

ShortcutFields DesktopEntry::parse(const QByteArray &bytes, const QString &entryPath)
{
    if (bytes.isEmpty() || bytes.size() > MaximumSize)
        return ShortcutFields();
    DesktopKeyFile file;
    if (!file.load(bytes))
        return ShortcutFields();
    // A hidden entry counts as deleted (what Hidden means in the freedesktop desktop entry format).
    if (file.boolean("Hidden"))
        return ShortcutFields();

    ShortcutFields fields;
    fields.name = file.localeString("Name");
    const QString icon = file.string("Icon");
    const QString type = file.string("Type");
    bool valid = false;
    if (type == QLatin1String("Application"))
        valid = readApplication(file, {fields.name, icon, entryPath}, &fields);
    else if (type == QLatin1String("Link"))
        valid = readLink(file, &fields);
    if (!valid)
        return ShortcutFields();

    fields.iconLocation = iconLocation(icon);
    fields.iconIndex = 0;
    return fields;
}

QString DesktopEntry::joinArguments(const QStringList &arguments)
{
    // QProcess::splitCommand groups text between double quotes and reads three consecutive quotes as
    // one literal quote (a run of 3n+1 quotes is n literals and one opening or closing quote).
    QStringList quoted;
    quoted.reserve(arguments.size());
    for (const QString &argument : arguments) {
        if (argument.isEmpty())
            continue;
        bool needsQuotes = false;
        for (const QChar c : argument) {
            if (c.isSpace() || c == QLatin1Char('"')) {
                needsQuotes = true;
                break;
            }
        }
        if (!needsQuotes) {
            quoted.append(argument);
            continue;
        }
        QString text = argument;
        text.replace(QLatin1String("\""), QLatin1String("\"\"\""));
        quoted.append(QLatin1Char('"') + text + QLatin1Char('"'));
    }
    return quoted.join(QLatin1Char(' '));
}
