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
    connect(ui->actionAdd_Applications, &QAction::triggered, this, &MainWindow::addApplicationsRequested);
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

void MainWindow::closeEvent(QCloseEvent *event)
{
    setVisible(false);
    event->ignore();
}
