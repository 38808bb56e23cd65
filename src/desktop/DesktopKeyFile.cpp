// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/DesktopKeyFile.h"

#include <QByteArray>
#include <glib.h>

namespace {

// The only group any getter reads; keys in other groups never count.
const char *const Group = "Desktop Entry";

struct GFree
{
    void operator()(gchar *value) const { g_free(value); }
};
struct StrvFree
{
    void operator()(gchar **vector) const { g_strfreev(vector); }
};
using GCharPointer = std::unique_ptr<gchar, GFree>;
using GStrvPointer = std::unique_ptr<gchar *, StrvFree>;

// Takes ownership of a GLib string and frees it on return; a null pointer, given for a missing or
// unreadable key, becomes a null QString.
QString text(gchar *value)
{
    const GCharPointer owned(value);
    return owned ? QString::fromUtf8(owned.get()) : QString();
}

// Takes ownership of a null-terminated GLib vector and frees it with every item; a null vector
// gives an empty list.
QStringList textList(gchar **values)
{
    const GStrvPointer owned(values);
    QStringList list;
    if (!owned)
        return list;
    for (gchar **value = owned.get(); *value; ++value) {
        // Empty items are skipped, so "a;;b;" reads as two items.
        if (**value != '\0')
            list.append(QString::fromUtf8(*value));
    }
    return list;
}

} // namespace

void DesktopKeyFile::Free::operator()(GKeyFile *file) const
{
    g_key_file_free(file);
}

// The key file starts empty and m_loaded false, so every getter reads as missing until load()
// succeeds.
DesktopKeyFile::DesktopKeyFile() : m_file(g_key_file_new()) {}

DesktopKeyFile::~DesktopKeyFile() = default;

bool DesktopKeyFile::load(const QByteArray &bytes)
{
    // Without G_KEY_FILE_KEEP_TRANSLATIONS GKeyFile drops the translations of other languages while it
    // reads, which is most of a widely translated entry.
    m_loaded = g_key_file_load_from_data(m_file.get(), bytes.constData(), gsize(bytes.size()),
                                         G_KEY_FILE_NONE, nullptr) &&
               g_key_file_has_group(m_file.get(), Group);
    // Each call replaces the previous result, so a failed reload also hides what an earlier load
    // read.
    return m_loaded;
}

QString DesktopKeyFile::string(const char *key) const
{
    return m_loaded ? text(g_key_file_get_string(m_file.get(), Group, key, nullptr)) : QString();
}

QString DesktopKeyFile::localeString(const char *key) const
{
    // A null locale: the one of the current language settings.
    return m_loaded ? text(g_key_file_get_locale_string(m_file.get(), Group, key, nullptr, nullptr))
                    : QString();
}

QStringList DesktopKeyFile::stringList(const char *key) const
{
    return m_loaded ? textList(g_key_file_get_string_list(m_file.get(), Group, key, nullptr, nullptr))
                    : QStringList();
}

QStringList DesktopKeyFile::localeStringList(const char *key) const
{
    return m_loaded ? textList(g_key_file_get_locale_string_list(m_file.get(), Group, key, nullptr, nullptr,
                                                                 nullptr))
                    : QStringList();
}

bool DesktopKeyFile::boolean(const char *key) const
{
    // GLib gives FALSE both for a missing key and for a value that is not a boolean.
    return m_loaded && g_key_file_get_boolean(m_file.get(), Group, key, nullptr);
}

QStringList DesktopKeyFile::execWords() const
{
    if (!m_loaded)
        return {};
    // g_key_file_get_string has undone the value escapes (\s, \\ ...); what is left is quoted the way
    // g_shell_parse_argv reads.
    const GCharPointer exec(g_key_file_get_string(m_file.get(), Group, "Exec", nullptr));
    if (!exec)
        return {};
    gint argc = 0;
    gchar **rawArgv = nullptr;
    // Splitting fails on blank text or unbalanced quotes; rawArgv is then left null and nothing
    // needs freeing.
    if (!g_shell_parse_argv(exec.get(), &argc, &rawArgv, nullptr))
        return {};
    // Owned only after a successful split, so the vector and its words are freed on every return
    // below.
    const GStrvPointer argv(rawArgv);
    QStringList words;
    words.reserve(argc);
    for (gint i = 0; i < argc; ++i)
        words.append(QString::fromUtf8(argv.get()[i]));
    return words;
}
