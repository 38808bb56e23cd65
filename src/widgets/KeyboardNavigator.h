// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

class IconBoxTreeWidget;
class QKeyEvent;
class QLineEdit;
class QModelIndex;
class RunItemListWidget;

// Makes the main window work from the keyboard alone. Tab and Shift+Tab go round the filter field
// and the shown grids in the order shown; the arrow keys move between icons and on across a grid's
// edge into the next or previous grid (Up from the first grid's top line returns to the filter
// field); Return and Enter start a grid's current icon, which stays current. In the filter field,
// Enter starts the first match, Down moves to it, and Escape clears the field or, when it is already
// empty, asks for the window to be dismissed.
class KeyboardNavigator : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyboardNavigator)

public:
    KeyboardNavigator(QLineEdit *filterField, IconBoxTreeWidget *tree, QObject *parent);

public slots:
    // The filter field takes the focus with its text selected, so that typing replaces it.
    void focusFilter();

signals:
    void dismissRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchGrid(QObject *object);
    bool filterFieldKey(QKeyEvent *event);
    bool gridKey(RunItemListWidget *grid, QKeyEvent *event);
    bool moveFocus(RunItemListWidget *from, bool forward);
    void moveWithArrow(RunItemListWidget *grid, int key);
    void enter(RunItemListWidget *grid, int row, Qt::FocusReason reason);
    void makeCurrent(RunItemListWidget *grid, const QModelIndex &index);
    void scrollToCell(RunItemListWidget *grid, const QModelIndex &index);
    RunItemListWidget *firstMatchGrid() const;

    QPointer<QLineEdit> m_filterField;
    QPointer<IconBoxTreeWidget> m_tree;
};
