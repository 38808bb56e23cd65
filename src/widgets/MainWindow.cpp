#include "widgets/MainWindow.h"

#include "widgets/MainWindowForm.h"

#include <QAction>
#include <QCloseEvent>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent, Qt::Tool), ui(std::make_unique<MainWindowForm>())
{
    ui->setupUi(this);
    connect(ui->actionAdd_Category, &QAction::triggered, this, &MainWindow::addCategoryRequested);
    connect(ui->actionQuit, &QAction::triggered, this, &MainWindow::quitRequested);
}

MainWindow::~MainWindow() = default;

IconBoxTreeWidget *MainWindow::treeWidget() const
{
    return ui->treeWidget;
}

FilterLineEdit *MainWindow::lineEdit() const
{
    return ui->lineEdit;
}

QAction *MainWindow::undoAction() const
{
    return ui->actionUndo;
}

QAction *MainWindow::redoAction() const
{
    return ui->actionRedo;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    setVisible(false);
    event->ignore();
}
