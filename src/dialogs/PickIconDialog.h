// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Thin adaptor around the system's icon picker: hands it a file and an initial icon index and takes
// back the file and index the user chose. Lives for one pick, as a child of the widget that owns it.
class PickIconDialog : public QObject
{
    Q_DISABLE_COPY_MOVE(PickIconDialog)

public:
    explicit PickIconDialog(QWidget *parent);

    QWidget *ownerWidget() const { return m_ownerWidget; }

    void setIconFilePath(const QString &iconFilePath) { m_iconFilePath = iconFilePath; }
    const QString &iconFilePath() const { return m_iconFilePath; }
    void setIconIndex(int iconIndex) { m_iconIndex = iconIndex; }
    int iconIndex() const { return m_iconIndex; }

    // Shows the picker modally. True when the user confirmed a choice, which then replaces the file
    // path and the index; false when cancelled, leaving both as they were.
    bool pickIcon();

private:
    QWidget *m_ownerWidget;
    QString m_iconFilePath;
    int m_iconIndex = 0;
};
