// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/MainWindow.h"

#include "widgets/FilterLineEdit.h"
#include "widgets/KeyboardNavigator.h"
#include "widgets/MainWindowForm.h"
#include "widgets/NoticeBar.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QShortcut>

// Qt::Tool makes this a tool window. The form object exists before setupUi fills it.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent, Qt::Tool), ui(std::make_unique<MainWindowForm>())
{
    ui->setupUi(this);
    connect(ui->addCategoryAction, &QAction::triggered, this, &MainWindow::addCategoryRequested);
    connect(ui->quitAction, &QAction::triggered, this, &MainWindow::quitRequested);
    connect(ui->showNamesAction, &QAction::toggled, this, &MainWindow::namesShownChanged);

    // The navigator is a child of the window and works on the form's filter field and category
    // tree.
    m_keyboard = new KeyboardNavigator(ui->filterEdit, ui->categoryTree, this);
    // Escape in an empty filter field puts the window away as its close button does.
    connect(m_keyboard, &KeyboardNavigator::dismissRequested, this, &QWidget::close);
    // The platform's Find key sequence moves the focus to the filter field from anywhere in the
    // window.
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, &MainWindow::focusFilter);
    connect(ui->addApplicationsAction, &QAction::triggered, this, &MainWindow::addApplicationsRequested);
}

MainWindow::~MainWindow() = default;

IconBoxTreeWidget *MainWindow::treeWidget() const
{
    return ui->categoryTree;
}

FilterLineEdit *MainWindow::lineEdit() const
{
    return ui->filterEdit;
}

QAction *MainWindow::undoAction() const
{
    return ui->undoAction;
}

QAction *MainWindow::redoAction() const
{
    return ui->redoAction;
}

void MainWindow::setNotice(const QString &text)
{
    // The strip is created only for the first non-empty text and goes into row 2 of the central
    // layout, below the tree.
    if (!m_notice) {
        if (text.isEmpty())
            return;
        m_notice = new NoticeBar(ui->centralWidget);
        m_notice->setObjectName(QStringLiteral("notice"));
        ui->centralLayout->addWidget(m_notice, 2, 0, 1, 1);
    }
    m_notice->setText(text);
    // An empty text hides the strip but keeps it for later notices.
    m_notice->setVisible(!text.isEmpty());
}

QString MainWindow::notice() const
{
    // A hidden strip reports no notice, even though it still holds its last text.
    return m_notice && !m_notice->isHidden() ? m_notice->text() : QString();
}

bool MainWindow::namesShown() const
{
    return ui->showNamesAction->isChecked();
}

void MainWindow::setNamesShown(bool shown)
{
    // setChecked emits toggled only when the state actually changes, and that is what reaches
    // namesShownChanged.
    ui->showNamesAction->setChecked(shown);
}

void MainWindow::focusFilter()
{
    m_keyboard->focusFilter();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The window is hidden and the close is ignored, so it is neither closed nor destroyed. The
    // navigator's dismiss request ends up here too.
    setVisible(false);
    event->ignore();
}
