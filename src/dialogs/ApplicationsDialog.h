// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desktop/InstalledApplications.h"

#include <QDialog>
#include <QPair>

class InstalledApplicationModel;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTreeView;

// Lets the user pick installed applications (with a search field and check boxes) and the category
// they go to. It adds nothing itself: after an accepted exec() the caller reads the checked desktop
// files and the category, and adds the files as if they had been dropped there.
class ApplicationsDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApplicationsDialog)

public:
    explicit ApplicationsDialog(QWidget *parent = nullptr);
    ~ApplicationsDialog() override;

    void setApplications(QList<InstalledApplication> applications);
    // The categories to choose from, as (id, name) in the tree's order; the first is chosen. Without
    // any, the dialog proposes a new category whose name can be edited.
    void setCategories(const QList<QPair<int, QString>> &categories);

    // The checked applications' desktop files, sorted by name.
    QStringList checkedFiles() const;
    // The chosen category, or 0 when a new category named newCategoryName() is to be made.
    int categoryId() const;
    QString newCategoryName() const;

    // The parts, for tests and benchmarks.
    QLineEdit *searchField() const { return m_search; }
    QTreeView *list() const { return m_list; }
    QComboBox *categoryBox() const { return m_categories; }
    QPushButton *addButton() const { return m_add; }
    InstalledApplicationModel *model() const { return m_model; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateState();
    void toggleChecked(const QModelIndex &index);

    InstalledApplicationModel *m_model;
    QSortFilterProxyModel *m_filter;
    QLineEdit *m_search;
    QTreeView *m_list;
    QComboBox *m_categories;
    QLabel *m_count;
    QDialogButtonBox *m_buttons;
    QPushButton *m_add;
};
