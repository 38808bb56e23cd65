// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/MainWindowForm.h"

#include "widgets/FilterLineEdit.h"
#include "widgets/IconBoxTreeWidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>

// Actions are created first because the tool bar adds them at the end. The layout puts the filter
// in row 0 and the tree in row 1, leaving row 2 for the notice strip.
void MainWindowForm::setupUi(QMainWindow *window)
{
    // A name the window already has is kept.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(400, 300);
    window->setContextMenuPolicy(Qt::NoContextMenu);
    // Both the window and its central widget accept drops.
    window->setAcceptDrops(true);

    addCategoryAction = new QAction(window);
    addCategoryAction->setObjectName(QStringLiteral("addCategoryAction"));
    QIcon addIcon;
    addIcon.addFile(QStringLiteral(":/img/add_16x16.png"), QSize(), QIcon::Normal, QIcon::Off);
    addCategoryAction->setIcon(addIcon);

    quitAction = new QAction(window);
    quitAction->setObjectName(QStringLiteral("quitAction"));
    QIcon quitIcon;
    quitIcon.addFile(QStringLiteral(":/img/quit_16x16.png"), QSize(), QIcon::Normal, QIcon::Off);
    quitAction->setIcon(quitIcon);
    // QuitRole lets platforms with an application menu move quitting there.
    quitAction->setMenuRole(QAction::QuitRole);

    addApplicationsAction = new QAction(window);
    addApplicationsAction->setObjectName(QStringLiteral("addApplicationsAction"));
    addApplicationsAction->setIcon(QIcon(QStringLiteral(":/img/apps_16x16.png")));

    showNamesAction = new QAction(window);
    showNamesAction->setObjectName(QStringLiteral("showNamesAction"));
    showNamesAction->setCheckable(true);
    showNamesAction->setIcon(QIcon(QStringLiteral(":/img/names_16x16.png")));

    // Undo and redo of the catalogue's changes; the controller keeps their texts and states.
    undoAction = new QAction(window);
    undoAction->setObjectName(QStringLiteral("undoAction"));
    undoAction->setIcon(QIcon(QStringLiteral(":/img/undo_16x16.png")));
    // Both shortcuts belong to the action, so they work wherever the window has focus.
    undoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    // Both start disabled; the controller enables them when there is something to undo or redo.
    undoAction->setEnabled(false);
    redoAction = new QAction(window);
    redoAction->setObjectName(QStringLiteral("redoAction"));
    redoAction->setIcon(QIcon(QStringLiteral(":/img/redo_16x16.png")));
    redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    redoAction->setEnabled(false);

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    centralWidget->setAcceptDrops(true);

    centralLayout = new QGridLayout(centralWidget);
    centralLayout->setObjectName(QStringLiteral("centralLayout"));
    centralLayout->setSpacing(6);
    // No margins, so the filter field and tree reach the window's edges.
    centralLayout->setContentsMargins(0, 0, 0, 0);

    filterEdit = new FilterLineEdit(centralWidget);
    filterEdit->setObjectName(QStringLiteral("filterEdit"));
    centralLayout->addWidget(filterEdit, 0, 0, 1, 1);

    categoryTree = new IconBoxTreeWidget(centralWidget);
    categoryTree->setObjectName(QStringLiteral("categoryTree"));
    categoryTree->setDragEnabled(true);
    // InternalMove means rows can be dragged only within the tree, and a drop moves them.
    categoryTree->setDragDropMode(QAbstractItemView::InternalMove);
    categoryTree->setDefaultDropAction(Qt::MoveAction);
    // No indentation and a hidden header make the category rows sit flush, like plain headings.
    categoryTree->setIndentation(0);
    // Double clicks are not used to expand or collapse a category.
    categoryTree->setExpandsOnDoubleClick(false);
    categoryTree->header()->setVisible(false);
    centralLayout->addWidget(categoryTree, 1, 0, 1, 1);

    window->setCentralWidget(centralWidget);

    toolBar = new QToolBar(window);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setContextMenuPolicy(Qt::NoContextMenu);
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    // Sixteen pixels matches the 16 x 16 images the actions use.
    toolBar->setIconSize(QSize(16, 16));
    window->addToolBar(Qt::TopToolBarArea, toolBar);

    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    window->setStatusBar(statusBar);

    // Separators split the buttons into groups: add category, quit, add applications, the names
    // toggle, and undo with redo.
    toolBar->addAction(addCategoryAction);
    toolBar->addSeparator();
    toolBar->addAction(quitAction);
    toolBar->addSeparator();
    toolBar->addAction(addApplicationsAction);
    toolBar->addSeparator();
    toolBar->addAction(showNamesAction);
    toolBar->addSeparator();
    toolBar->addAction(undoAction);
    toolBar->addAction(redoAction);

    // Texts are set last, once every action they apply to exists.
    retranslateUi(window);
}

void MainWindowForm::retranslateUi(QMainWindow *window)
{
    window->setWindowTitle(QCoreApplication::translate("MainWindow", "Pexo"));
    // The actions are icon-only buttons; their status tips show in the status bar on hover.
    addCategoryAction->setText(QString());
    // Tooltips are left empty, so these buttons show their words only as status tips.
    addCategoryAction->setToolTip(QString());
    addCategoryAction->setStatusTip(QCoreApplication::translate("MainWindow", "Add Category"));
    addCategoryAction->setWhatsThis(QString());
    quitAction->setText(QString());
    quitAction->setToolTip(QString());
    quitAction->setStatusTip(QCoreApplication::translate("MainWindow", "Quit"));
    quitAction->setWhatsThis(QString());
    addApplicationsAction->setText(QString());
    addApplicationsAction->setToolTip(QString());
    addApplicationsAction->setStatusTip(
        QCoreApplication::translate("MainWindow", "Add installed applications"));
    addApplicationsAction->setWhatsThis(QString());
    // A toggle says what it does when the pointer rests on it, not only in the status bar.
    showNamesAction->setText(QCoreApplication::translate("MainWindow", "Show names"));
    showNamesAction->setStatusTip(QCoreApplication::translate("MainWindow", "Show names"));
    undoAction->setText(QCoreApplication::translate("MainWindow", "Undo"));
    // The status tip copies the translated text, so both always match.
    undoAction->setStatusTip(undoAction->text());
    redoAction->setText(QCoreApplication::translate("MainWindow", "Redo"));
    redoAction->setStatusTip(redoAction->text());
}
