#include "shell/DesktopEntry.h"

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

// Field codes stand for the files the entry is started with; a stored item starts the program
// without any, so each code goes. "%%" is a literal percent sign, and a "%" at the very end stays,
// as GIO keeps it.
QString withoutFieldCodes(const QString &argument)
{
    QString result;
    result.reserve(argument.size());
    for (qsizetype i = 0; i < argument.size(); ++i) {
        const QChar c = argument.at(i);
        if (c != QLatin1Char('%') || i + 1 == argument.size()) {
            result.append(c);
            continue;
        }
        ++i;
        if (argument.at(i) == QLatin1Char('%'))
            result.append(c);
    }
    return result;
}

bool programExists(const char *program)
{
    return GCharPointer(g_find_program_in_path(program)) != nullptr;
}

bool readApplication(GKeyFile *file, ShortcutFields *fields)
{
    const GCharPointer tryExec(g_key_file_get_string(file, Group, "TryExec", nullptr));
    if (tryExec && tryExec.get()[0] != '\0' && !programExists(tryExec.get()))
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

    const char *program = argv.get()[0];
    if (g_path_is_absolute(program)) {
        fields->target = QString::fromUtf8(program);
    } else {
        const GCharPointer found(g_find_program_in_path(program));
        if (!found)
            return false;
        fields->target = QString::fromUtf8(found.get());
    }

    QStringList arguments;
    for (gint i = 1; i < argc; ++i) {
        const QString argument = withoutFieldCodes(QString::fromUtf8(argv.get()[i]));
        if (!argument.isEmpty())
            arguments.append(argument);
    }
    fields->arguments = DesktopEntry::joinArguments(arguments);
    fields->workingDirectory = stringValue(file, "Path");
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

} // namespace

ShortcutFields DesktopEntry::parse(const QByteArray &bytes)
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
    const QString type = stringValue(file.get(), "Type");
    bool valid = false;
    if (type == QLatin1String("Application"))
        valid = readApplication(file.get(), &fields);
    else if (type == QLatin1String("Link"))
        valid = readLink(file.get(), &fields);
    if (!valid)
        return ShortcutFields();

    fields.iconLocation = stringValue(file.get(), "Icon");
    fields.iconIndex = 0;
    // NULL locale: the translation for the current language settings (LANGUAGE, LC_ALL, LC_MESSAGES,
    // LANG), with the untranslated Name= as fallback.
    const GCharPointer name(g_key_file_get_locale_string(file.get(), Group, "Name", nullptr, nullptr));
    if (name)
        fields.name = QString::fromUtf8(name.get());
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
