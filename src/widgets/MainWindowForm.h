// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class FilterLineEdit;
class IconBoxTreeWidget;
class QAction;
class QGridLayout;
class QMainWindow;
class QStatusBar;
class QToolBar;
class QWidget;

// The widgets of the main window, built in code the way a designer form would build them. The
// members carry the object names of their widgets.
class MainWindowForm
{
public:
    void setupUi(QMainWindow *window);
    void retranslateUi(QMainWindow *window);

    QAction *actionAdd_Category = nullptr;
    QAction *actionQuit = nullptr;
    QAction *actionAdd_Applications = nullptr;
    QAction *actionShow_Names = nullptr;
    QAction *actionUndo = nullptr;
    QAction *actionRedo = nullptr;
    QWidget *centralWidget = nullptr;
    QGridLayout *gridLayout = nullptr;
    FilterLineEdit *lineEdit = nullptr;
    IconBoxTreeWidget *treeWidget = nullptr;
    QToolBar *mainToolBar = nullptr;
    QStatusBar *statusBar = nullptr;
};
