// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <memory>

class QByteArray;
typedef struct _GKeyFile GKeyFile;

// The "Desktop Entry" group of a desktop entry held in memory, read with GLib's GKeyFile and split with
// g_shell_parse_argv: the readers the desktop itself uses, so that escapes, quoting and translations
// come out as the desktop sees them. DesktopEntry and MenuEntry both read through it.
class DesktopKeyFile
{
public:
    DesktopKeyFile();
    ~DesktopKeyFile();
    DesktopKeyFile(const DesktopKeyFile &) = delete;
    DesktopKeyFile &operator=(const DesktopKeyFile &) = delete;

    // False when the bytes are no key file or have no "Desktop Entry" group; every key then reads as
    // missing.
    bool load(const QByteArray &bytes);

    // A missing key, or one whose value is not UTF-8, reads as a null text, an empty list or false.
    QString string(const char *key) const;
    // Translated for the current language settings (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), with the
    // untranslated value as fallback.
    QString localeString(const char *key) const;
    // Empty items are left out.
    QStringList stringList(const char *key) const;
    QStringList localeStringList(const char *key) const;
    bool boolean(const char *key) const;

    // Exec= split into its words the way the desktop splits it before starting it (the value escapes
    // undone, then the shell's quoting); empty when Exec= is missing, blank or cannot be split.
    QStringList execWords() const;

private:
    struct Free
    {
        void operator()(GKeyFile *file) const;
    };
    std::unique_ptr<GKeyFile, Free> m_file;
    bool m_loaded = false;
};
