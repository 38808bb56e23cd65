// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/DesktopEntry.h"

#include "desktop/TerminalEmulator.h"

#include <QByteArray>
#include <QUrl>
#include <glib.h>
#include <memory>

namespace {

const char *const Group = "Desktop Entry";

struct GFree
{
    void operator()(gchar *value) const { g_free(value); }
};
struct KeyFileFree
{
    void operator()(GKeyFile *file) const { g_key_file_free(file); }
};
struct StrvFree
{
    void operator()(gchar **vector) const { g_strfreev(vector); }
};
using GCharPointer = std::unique_ptr<gchar, GFree>;

QString stringValue(GKeyFile *file, const char *key)
{
    const GCharPointer value(g_key_file_get_string(file, Group, key, nullptr));
    return value ? QString::fromUtf8(value.get()) : QString();
}

// NULL locale: the translation for the current language settings (LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG), with the untranslated value as fallback.
QString localeStringValue(GKeyFile *file, const char *key)
{
    const GCharPointer value(g_key_file_get_locale_string(file, Group, key, nullptr, nullptr));
    return value ? QString::fromUtf8(value.get()) : QString();
}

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
QString findProgram(const char *program)
{
    const GCharPointer found(g_find_program_in_path(program));
    return found ? QString::fromUtf8(found.get()) : QString();
}

bool readApplication(GKeyFile *file, const FieldValues &values, ShortcutFields *fields)
{
    const GCharPointer tryExec(g_key_file_get_string(file, Group, "TryExec", nullptr));
    if (tryExec && tryExec.get()[0] != '\0' && findProgram(tryExec.get()).isEmpty())
        return false;

    // g_key_file_get_string has undone the value escapes (\s, \\ ...); what is left is quoted the
    // way g_shell_parse_argv reads.
    const GCharPointer exec(g_key_file_get_string(file, Group, "Exec", nullptr));
    if (!exec)
        return false;
    gint argc = 0;
    gchar **rawArgv = nullptr;
    if (!g_shell_parse_argv(exec.get(), &argc, &rawArgv, nullptr))
        return false;
    const std::unique_ptr<gchar *, StrvFree> argv(rawArgv);
    if (argc < 1)
        return false;

    const QString program = findProgram(argv.get()[0]);
    if (program.isEmpty())
        return false;

    QStringList arguments;
    bool emptyArgument = false;
    for (gint i = 1; i < argc; ++i) {
        const char *argument = argv.get()[i];
        if (argument[0] == '\0')
            emptyArgument = true;
        arguments.append(expandFieldCodes(QString::fromUtf8(argument), values));
    }
    fields->workingDirectory = stringValue(file, "Path");

    if (g_key_file_get_boolean(file, Group, "Terminal", nullptr)) {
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

bool readLink(GKeyFile *file, ShortcutFields *fields)
{
    const QString url = stringValue(file, "URL");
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
    const std::unique_ptr<GKeyFile, KeyFileFree> file(g_key_file_new());
    if (!g_key_file_load_from_data(file.get(), bytes.constData(), gsize(bytes.size()), G_KEY_FILE_NONE,
                                   nullptr))
        return ShortcutFields();
    if (!g_key_file_has_group(file.get(), Group))
        return ShortcutFields();
    // A hidden entry counts as deleted (what Hidden means in the freedesktop desktop entry format).
    if (g_key_file_get_boolean(file.get(), Group, "Hidden", nullptr))
        return ShortcutFields();

    ShortcutFields fields;
    fields.name = localeStringValue(file.get(), "Name");
    const QString icon = stringValue(file.get(), "Icon");
    const QString type = stringValue(file.get(), "Type");
    bool valid = false;
    if (type == QLatin1String("Application"))
        valid = readApplication(file.get(), {fields.name, icon, entryPath}, &fields);
    else if (type == QLatin1String("Link"))
        valid = readLink(file.get(), &fields);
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
