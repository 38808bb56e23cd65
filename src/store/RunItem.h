// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QString>

// One launchable entry of the catalogue. Handled by pointer only; a category owns the items in its list.
class RunItem
{
public:
    RunItem() = default;
    RunItem(const RunItem &) = delete;
    RunItem &operator=(const RunItem &) = delete;

    int id() const { return m_id; }
    int categoryId() const { return m_categoryId; }
    int position() const { return m_position; }
    const QString &name() const { return m_name; }
    const QString &filePath() const { return m_filePath; }
    const QString &arguments() const { return m_arguments; }
    const QString &workingDirectory() const { return m_workingDirectory; }
    const QString &iconPath() const { return m_iconPath; }
    const QPixmap &icon() const
    {
        if (m_iconPending)
            decodeIcon();
        return m_icon;
    }
    // The icon's bytes as the catalogue holds them, kept so that an item written again (brought back
    // after a delete, say) stores the very same bytes; null once the icon was set as a picture.
    const QByteArray &encodedIcon() const { return m_encodedIcon; }

    void setId(int id) { m_id = id; }
    void setCategoryId(int categoryId) { m_categoryId = categoryId; }
    void setPosition(int position) { m_position = position; }
    void setName(const QString &name) { m_name = name; }
    void setFilePath(const QString &filePath)
    {
        m_filePath = filePath;
        m_checkedRound = NotChecked;
    }
    void setArguments(const QString &arguments) { m_arguments = arguments; }
    void setWorkingDirectory(const QString &workingDirectory) { m_workingDirectory = workingDirectory; }
    void setIconPath(const QString &iconPath) { m_iconPath = iconPath; }
    void setIcon(const QPixmap &icon)
    {
        m_icon = icon;
        m_encodedIcon = QByteArray();
        m_iconPending = false;
    }
    // The icon as an image file's bytes (as the catalogue stores it), decoded on first use: a catalogue
    // of thousands of items shows only a few of them at a time, and a decoded icon takes several times
    // the room of its file. Bytes that decode to nothing, or to an image far larger than an icon, give
    // the null icon.
    void setEncodedIcon(const QByteArray &data)
    {
        m_icon = QPixmap();
        m_encodedIcon = data;
        m_iconPending = !data.isNull();
    }

    // A run item can only be stored when it names something and has a file to start.
    bool isValid() const { return !m_filePath.isEmpty() && !m_name.isEmpty(); }

    // Whether nothing existed at the item's file path when it was last looked at (a URL always exists).
    // The disk is looked at once per round of checks and at every start, never on every paint.
    bool isFileMissing() const;
    // Starts a new round of checks: every item looks at its file again the next time it is asked.
    static void recheckFiles();
    // What a start found at the file path: counts as this round's look.
    void noteFileChecked(bool missing);

    // A program that needs a terminal but was added without one, since none was found. Known only
    // while the program runs that added it: the catalogue has no place for it.
    bool needsTerminal() const { return m_needsTerminal; }
    void setNeedsTerminal(bool needsTerminal) { m_needsTerminal = needsTerminal; }

private:
    static constexpr int NotChecked = -1;

    void decodeIcon() const;

    int m_id = 0;
    int m_categoryId = 0;
    int m_position = 0;
    QString m_name;
    QString m_filePath;
    QString m_arguments;
    QString m_workingDirectory;
    QString m_iconPath;
    mutable QPixmap m_icon;
    QByteArray m_encodedIcon;
    mutable bool m_iconPending = false;
    mutable int m_checkedRound = NotChecked;
    mutable bool m_fileMissing = false;
    bool m_needsTerminal = false;
};
