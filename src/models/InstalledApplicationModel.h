// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desktop/InstalledApplications.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <vector>

// The installed applications as a checkable list sorted by name: column 0 the name with the icon and
// the check box, column 1 the comment. Icons are read the first time a view asks for one, so that
// only the lines on screen cost an icon lookup.
class InstalledApplicationModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstalledApplicationModel)

public:
    enum Column
    {
        NameColumn,
        CommentColumn,
        ColumnCount
    };
    enum Role
    {
        // Everything a search may match: name, generic name, comment and keywords.
        SearchTextRole = Qt::UserRole + 1,
        FilePathRole,
    };

    explicit InstalledApplicationModel(QObject *parent = nullptr);

    void setApplications(QList<InstalledApplication> applications);
    const InstalledApplication &application(int row) const { return m_rows.at(size_t(row)).application; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The desktop files of the checked applications, in the list's order.
    QStringList checkedFiles() const;
    int checkedCount() const { return m_checkedCount; }
    // How many icons have been read so far.
    int loadedIconCount() const { return m_loadedIcons; }

signals:
    void checkedCountChanged(int count);

private:
    struct Row
    {
        InstalledApplication application;
        QString searchText;
        bool checked = false;
        bool iconLoaded = false;
        QIcon icon;
    };

    const QIcon &iconOf(int row) const;

    // Icons fill in lazily behind a const data().
    mutable std::vector<Row> m_rows;
    mutable int m_loadedIcons = 0;
    int m_checkedCount = 0;
    QIcon m_fallbackIcon;
};
