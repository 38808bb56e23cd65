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

void MainWindowForm::setupUi(QMainWindow *window)
{
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(400, 300);
    window->setContextMenuPolicy(Qt::NoContextMenu);
    window->setAcceptDrops(true);

    actionAdd_Category = new QAction(window);
    actionAdd_Category->setObjectName(QStringLiteral("actionAdd_Category"));
    QIcon addIcon;
    addIcon.addFile(QStringLiteral(":/img/add_16x16.png"), QSize(), QIcon::Normal, QIcon::Off);
    actionAdd_Category->setIcon(addIcon);

    actionQuit = new QAction(window);
    actionQuit->setObjectName(QStringLiteral("actionQuit"));
    QIcon quitIcon;
    quitIcon.addFile(QStringLiteral(":/img/quit_16x16.png"), QSize(), QIcon::Normal, QIcon::Off);
    actionQuit->setIcon(quitIcon);
    actionQuit->setMenuRole(QAction::QuitRole);

    actionAdd_Applications = new QAction(window);
    actionAdd_Applications->setObjectName(QStringLiteral("actionAdd_Applications"));
    actionAdd_Applications->setIcon(QIcon(QStringLiteral(":/img/apps_16x16.png")));

    actionShow_Names = new QAction(window);
    actionShow_Names->setObjectName(QStringLiteral("actionShow_Names"));
    actionShow_Names->setCheckable(true);
    actionShow_Names->setIcon(QIcon(QStringLiteral(":/img/names_16x16.png")));

    // Undo and redo of the catalogue's changes; the controller keeps their texts and states.
    actionUndo = new QAction(window);
    actionUndo->setObjectName(QStringLiteral("actionUndo"));
    actionUndo->setIcon(QIcon(QStringLiteral(":/img/undo_16x16.png")));
    actionUndo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    actionUndo->setEnabled(false);
    actionRedo = new QAction(window);
    actionRedo->setObjectName(QStringLiteral("actionRedo"));
    actionRedo->setIcon(QIcon(QStringLiteral(":/img/redo_16x16.png")));
    actionRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    actionRedo->setEnabled(false);

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    centralWidget->setAcceptDrops(true);

    gridLayout = new QGridLayout(centralWidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(0, 0, 0, 0);

    lineEdit = new FilterLineEdit(centralWidget);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    gridLayout->addWidget(lineEdit, 0, 0, 1, 1);

    treeWidget = new IconBoxTreeWidget(centralWidget);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setDragEnabled(true);
    treeWidget->setDragDropMode(QAbstractItemView::InternalMove);
    treeWidget->setDefaultDropAction(Qt::MoveAction);
    treeWidget->setIndentation(0);
    treeWidget->setExpandsOnDoubleClick(false);
    treeWidget->header()->setVisible(false);
    gridLayout->addWidget(treeWidget, 1, 0, 1, 1);

    window->setCentralWidget(centralWidget);

    mainToolBar = new QToolBar(window);
    mainToolBar->setObjectName(QStringLiteral("mainToolBar"));
    mainToolBar->setContextMenuPolicy(Qt::NoContextMenu);
    mainToolBar->setMovable(false);
    mainToolBar->setFloatable(false);
    mainToolBar->setIconSize(QSize(16, 16));
    window->addToolBar(Qt::TopToolBarArea, mainToolBar);

    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    window->setStatusBar(statusBar);

    mainToolBar->addAction(actionAdd_Category);
    mainToolBar->addSeparator();
    mainToolBar->addAction(actionQuit);
    mainToolBar->addSeparator();
    mainToolBar->addAction(actionAdd_Applications);
    mainToolBar->addSeparator();
    mainToolBar->addAction(actionShow_Names);
    mainToolBar->addSeparator();
    mainToolBar->addAction(actionUndo);
    mainToolBar->addAction(actionRedo);

    retranslateUi(window);
}

void MainWindowForm::retranslateUi(QMainWindow *window)
{
    window->setWindowTitle(QCoreApplication::translate("MainWindow", "Pexo"));
    // The actions are icon-only buttons; their status tips show in the status bar on hover.
    actionAdd_Category->setText(QString());
    actionAdd_Category->setToolTip(QString());
    actionAdd_Category->setStatusTip(QCoreApplication::translate("MainWindow", "Add Category"));
    actionAdd_Category->setWhatsThis(QString());
    actionQuit->setText(QString());
    actionQuit->setToolTip(QString());
    actionQuit->setStatusTip(QCoreApplication::translate("MainWindow", "Quit"));
    actionQuit->setWhatsThis(QString());
    actionAdd_Applications->setText(QString());
    actionAdd_Applications->setToolTip(QString());
    actionAdd_Applications->setStatusTip(
        QCoreApplication::translate("MainWindow", "Add installed applications"));
    actionAdd_Applications->setWhatsThis(QString());
    // A toggle says what it does when the pointer rests on it, not only in the status bar.
    actionShow_Names->setText(QCoreApplication::translate("MainWindow", "Show names"));
    actionShow_Names->setStatusTip(QCoreApplication::translate("MainWindow", "Show names"));
    actionUndo->setText(QCoreApplication::translate("MainWindow", "Undo"));
    actionUndo->setStatusTip(actionUndo->text());
    actionRedo->setText(QCoreApplication::translate("MainWindow", "Redo"));
    actionRedo->setStatusTip(actionRedo->text());
}
