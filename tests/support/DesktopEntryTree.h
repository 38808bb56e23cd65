// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A tree of desktop entries in a temporary folder, laid out like a machine's data folders: "home" for
// $XDG_DATA_HOME and "first" and "second" for the two folders of $XDG_DATA_DIRS, each with its
// "applications" folder. point() sets the environment at it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

class DesktopEntryTree
{
public:
    bool isValid() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path(); }
    // The file `relative` (for example "first/applications/vendor/tool.desktop").
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    bool write(const QString &relative, const QByteArray &bytes) const
    {
        const QString file = path(relative);
        if (!QDir().mkpath(QFileInfo(file).absolutePath()))
            return false;
        QFile out(file);
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
    }

    // An application entry named `name` that starts `exec`, with any further lines.
    static QByteArray entry(const QByteArray &name, const QByteArray &exec, const QByteArray &more = {})
    {
        return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + more;
    }

    // $XDG_DATA_HOME = home, $XDG_DATA_DIRS = first:second, $XDG_CURRENT_DESKTOP = `desktops`.
    void point(const QByteArray &desktops = {}) const
    {
        qputenv("XDG_DATA_HOME", path("home").toUtf8());
        qputenv("XDG_DATA_DIRS", (path("first") + ':' + path("second")).toUtf8());
        qputenv("XDG_CURRENT_DESKTOP", desktops);
    }

private:
    QTemporaryDir m_dir;
};
