// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QObject>

class IconBoxTreeWidget;
class QModelIndex;
class QString;
class RunItemListWidget;

// What the category tree shows while a filter is set: a category that holds matches is open, one
// without any is hidden, and the first match in the order shown is its grid's current, selected
// icon. The open or closed state that the user gave each category is kept aside meanwhile; it comes
// back when the filter is cleared, and it is what the settings store.
class FilterPresentation : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilterPresentation)

public:
    explicit FilterPresentation(IconBoxTreeWidget *tree);

    // Called once every grid shows what the pattern lets through.
    void apply(const QString &pattern);

    bool isExpandedByUser(const QModelIndex &categoryIndex) const;

private:
    void markFirstMatch();
    void clearOtherSelections(const RunItemListWidget *marked);
    void restore();

    IconBoxTreeWidget *m_tree;
    bool m_active = false;
    // The user's state by category id, taken before the filter first changed the category.
    QHash<int, bool> m_userExpanded;
};
