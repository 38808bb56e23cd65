// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/MenuEntry.h"

#include "desktop/DesktopEntry.h"

#include <QByteArray>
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
using GStrvPointer = std::unique_ptr<gchar *, StrvFree>;

QString text(gchar *value)
{
    const GCharPointer owned(value);
    return owned ? QString::fromUtf8(owned.get()) : QString();
}

QStringList textList(gchar **values)
{
    const GStrvPointer owned(values);
    QStringList list;
    if (!owned)
        return list;
    for (gchar **value = owned.get(); *value; ++value) {
        if (**value != '\0')
            list.append(QString::fromUtf8(*value));
    }
    return list;
}

// The first word of Exec=, the way the desktop splits the line before starting it.
QString programOf(GKeyFile *file)
{
    const GCharPointer exec(g_key_file_get_string(file, Group, "Exec", nullptr));
    if (!exec)
        return QString();
    gint argc = 0;
    gchar **rawArgv = nullptr;
    if (!g_shell_parse_argv(exec.get(), &argc, &rawArgv, nullptr))
        return QString();
    const GStrvPointer argv(rawArgv);
    return argc > 0 ? QString::fromUtf8(argv.get()[0]) : QString();
}

} // namespace

MenuEntry MenuEntry::read(const QByteArray &bytes)
{
    MenuEntry entry;
    if (bytes.isEmpty() || bytes.size() > DesktopEntry::MaximumSize)
        return entry;
    // Without G_KEY_FILE_KEEP_TRANSLATIONS GKeyFile drops the translations of other languages while it
    // reads, which is most of a widely translated entry.
    const std::unique_ptr<GKeyFile, KeyFileFree> file(g_key_file_new());
    if (!g_key_file_load_from_data(file.get(), bytes.constData(), gsize(bytes.size()), G_KEY_FILE_NONE,
                                   nullptr))
        return entry;
    GKeyFile *keys = file.get();
    if (text(g_key_file_get_string(keys, Group, "Type", nullptr)) != QLatin1String("Application"))
        return entry;

    entry.isApplication = true;
    entry.hidden = g_key_file_get_boolean(keys, Group, "Hidden", nullptr);
    entry.noDisplay = g_key_file_get_boolean(keys, Group, "NoDisplay", nullptr);
    entry.onlyShowIn = textList(g_key_file_get_string_list(keys, Group, "OnlyShowIn", nullptr, nullptr));
    entry.notShowIn = textList(g_key_file_get_string_list(keys, Group, "NotShowIn", nullptr, nullptr));
    entry.tryExec = text(g_key_file_get_string(keys, Group, "TryExec", nullptr));
    entry.execProgram = programOf(keys);
    // NULL locale: the translation for the current language settings, else the untranslated value.
    entry.name = text(g_key_file_get_locale_string(keys, Group, "Name", nullptr, nullptr));
    entry.genericName = text(g_key_file_get_locale_string(keys, Group, "GenericName", nullptr, nullptr));
    entry.comment = text(g_key_file_get_locale_string(keys, Group, "Comment", nullptr, nullptr));
    entry.keywords =
        textList(g_key_file_get_locale_string_list(keys, Group, "Keywords", nullptr, nullptr, nullptr));
    entry.icon = text(g_key_file_get_string(keys, Group, "Icon", nullptr));
    return entry;
}

bool MenuEntry::shownIn(const QStringList &currentDesktops) const
{
    for (const QString &desktop : currentDesktops) {
        if (onlyShowIn.contains(desktop))
            return true;
        if (notShowIn.contains(desktop))
            return false;
    }
    return onlyShowIn.isEmpty();
}
