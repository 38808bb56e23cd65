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

    QAction *addCategoryAction = nullptr;
    QAction *quitAction = nullptr;
    QAction *addApplicationsAction = nullptr;
    QAction *showNamesAction = nullptr;
    QAction *undoAction = nullptr;
    QAction *redoAction = nullptr;
    QWidget *centralWidget = nullptr;
    QGridLayout *centralLayout = nullptr;
    FilterLineEdit *filterEdit = nullptr;
    IconBoxTreeWidget *categoryTree = nullptr;
    QToolBar *toolBar = nullptr;
    QStatusBar *statusBar = nullptr;
};
