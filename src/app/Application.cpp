// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"

#include "app/ApplicationIcon.h"
#include "app/InstanceCommands.h"
#include "app/SettingsFile.h"
#include "app/SingleApplication.h"
#include "desktop/InstalledApplications.h"
#include "dialogs/ApplicationsDialog.h"
#include "dialogs/CategoryNameDialog.h"
#include "dialogs/EditDialog.h"
#include "editing/EditHistory.h"
#include "editing/RunItemCommands.h"
#include "icons/extractIcon.h"
#include "launch/RunItemStart.h"
#include "models/CategoryItemModel.h"
#include "models/RunItemRoles.h"
#include "store/CatalogueTransfer.h"
#include "store/Category.h"
#include "store/DataManager.h"
#include "store/RunItem.h"
#include "system/readRegularFile.h"
#include "widgets/DroppedFile.h"
#include "widgets/FilterLineEdit.h"
#include "widgets/IconBoxTreeWidget.h"
#include "widgets/LaunchFeedback.h"
#include "widgets/MainWindow.h"

#include <QSessionManager>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

// A style sheet is a few kilobytes of text; the file is read whole at start-up.
constexpr qint64 maxStyleSheetBytes = 1024 * 1024;

// The day's backup of the catalogue is taken once the window is up, off the way to it, in slices of
// pages between events so that the window keeps answering; a change made before it is complete
// completes it first (DataManager::beginTransaction).
constexpr int backupDelayMs = 1000;
constexpr int backupPagesPerSlice = 256;

// How long a message about a change that was not saved, or about an export or import, stays.
constexpr int messageTimeoutMs = 15000;

const QString settingsFileName()
{
    return QStringLiteral("config.ini");
}

} // namespace

Application::Application(SingleApplication &application, QObject *parent)
    : QObject(parent), m_application(application)
{
    dataManager = new DataManager(this);
    categoryModel = new CategoryItemModel(this);
    m_window = std::make_unique<MainWindow>();
    mainWindow = m_window.get();
    mainWindow->treeWidget()->setModel(categoryModel);
    // A second start's --show summons the window the way the tray icon does; what any other message
    // does is its command's business (a toggle may hide, a quit quits).
    m_instanceCommands = new InstanceCommands(&application,
                                              {[this]() { bringWindowToFront(); },
                                               [this]() {
                                                   return mainWindow->isVisible() &&
                                                          !mainWindow->isMinimized() &&
                                                          mainWindow->isActiveWindow();
                                               },
                                               [this]() { mainWindow->close(); }, [this]() { quit(); }},
                                              this);
    const auto transfer = [this](bool (Application::*file)(const QString &, QString *)) {
        return [this, file](const QString &path) {
            QString error;
            return (this->*file)(path, &error) ? QString() : error;
        };
    };
    m_instanceCommands->setCatalogueTransfer(
        {transfer(&Application::exportCatalogueFile), transfer(&Application::importCatalogueFile)});

    QTimer::singleShot(0, this, &Application::init);
}

Application::~Application()
{
    // The window and the views in it go while everything they report to is whole; the catalogue
    // (dataManager) and the edit history follow as this object's children.
    m_window.reset();
    mainWindow = nullptr;
}

void Application::init()
{
    createTrayIcon();
    new LaunchFeedback(mainWindow, trayIcon);
    connectSignals();
    edits = new EditHistory({dataManager, categoryModel, mainWindow->treeWidget()}, mainWindow, this);
    applyStyleSheet();
    categoryModel->setCategories(dataManager->loadCategories());
    restoreSettings();
    showCatalogueAccess();
    mainWindow->showNormal();
    mainWindow->activateWindow();
    QTimer::singleShot(backupDelayMs, dataManager, [this]() { continueBackup(); });
}

void Application::continueBackup()
{
    if (dataManager->continuePendingBackup(backupPagesPerSlice))
        QTimer::singleShot(0, dataManager, [this]() { continueBackup(); });
}

void Application::showCatalogueAccess()
{
    switch (dataManager->access()) {
    case DataManager::Access::Writable:
        mainWindow->setNotice(QString());
        break;
    case DataManager::Access::ReadOnly:
        mainWindow->setNotice(dataManager->accessProblem());
        break;
    case DataManager::Access::Unavailable:
        mainWindow->setNotice(tr("The catalogue is not available, nothing can be shown or saved: %1")
                                  .arg(dataManager->accessProblem()));
        break;
    }
}

void Application::createTrayIcon()
{
    trayIcon = new QSystemTrayIcon(mainWindow);
    // One icon for the tray and every window, sharp at any device pixel ratio.
    const QIcon icon = ApplicationIcon::icon();
    QApplication::setWindowIcon(icon);
    trayIcon->setIcon(icon);
    trayIcon->setToolTip(QStringLiteral("Close Pexo with right click"));
    trayIcon->show();
}

void Application::connectSignals()
{
    IconBoxTreeWidget *treeWidget = mainWindow->treeWidget();

    connect(qApp, &QGuiApplication::commitDataRequest, this, &Application::saveSettings);
    connect(trayIcon, &QSystemTrayIcon::activated, this, &Application::iconActivated);
    connect(mainWindow, &MainWindow::addCategoryRequested, this, &Application::addCategory);
    connect(mainWindow, &MainWindow::quitRequested, this, &Application::quit);
    treeWidget->setDropHandler([this](std::unique_ptr<RunItem> runItem, int categoryId) {
        addRunItem(std::move(runItem), categoryId);
    });
    connect(treeWidget, &IconBoxTreeWidget::rightClickedRunItem, this,
            qOverload<int, int>(&Application::editRunItem));
    connect(treeWidget, &IconBoxTreeWidget::deleteCategoryRequested, categoryModel,
            &CategoryItemModel::deleteCategoryByIndex);
    connect(categoryModel, &CategoryItemModel::runItemActivated, this, &Application::startActivatedRunItem);
    categoryModel->setRunItemRemovalHandler(
        [this](std::unique_ptr<RunItem> runItem) { edits->runItemRemoved(std::move(runItem)); });
    categoryModel->setCategoryRemovalHandler(
        [this](std::unique_ptr<Category> category) { edits->categoryRemoved(std::move(category)); });
    connect(treeWidget, &IconBoxTreeWidget::renameCategoryRequested, categoryModel,
            &CategoryItemModel::renameCategoryByIndex);
    connect(categoryModel, &CategoryItemModel::renameCategoryRequested, this, &Application::renameCategory);
    connect(categoryModel, &CategoryItemModel::runItemMoved, dataManager,
            &DataManager::updateRunItemCategory);
    connect(categoryModel, &CategoryItemModel::runItemPositionChanged, dataManager,
            &DataManager::updateItemPositions);
    connect(mainWindow->lineEdit(), &FilterLineEdit::filterChanged, treeWidget,
            &IconBoxTreeWidget::updateFilter);
    connect(mainWindow, &MainWindow::namesShownChanged, treeWidget, &IconBoxTreeWidget::setNamesShown);

    // A catalogue that takes no changes says so at each one, so that no change passes for saved.
    connect(dataManager, &DataManager::writeRefused, mainWindow, [this](const QString &problem) {
        mainWindow->statusBar()->showMessage(tr("Not saved: %1").arg(problem), messageTimeoutMs);
    });

    connect(treeWidget, &IconBoxTreeWidget::firstCategoryRequested, this, &Application::addFirstCategory);
    connect(mainWindow, &MainWindow::addApplicationsRequested, this, &Application::addInstalledApplications);
}

void Application::applyStyleSheet()
{
    QByteArray bytes;
    if (!readRegularFile(QStringLiteral("style.qss"), maxStyleSheetBytes, &bytes))
        return;
    // The sheet is Latin-1 text that ends at the first zero byte, if there is one.
    const qsizetype end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    mainWindow->setStyleSheet(QString::fromLatin1(bytes));
}

void Application::restoreSettings()
{
    if (!SettingsFile::isReadable(settingsFileName()))
        return; // missing, or nothing a settings file would be
    QSettings settings(settingsFileName(), QSettings::IniFormat, this);
    mainWindow->restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    mainWindow->setNamesShown(settings.value(QStringLiteral("showNames"), false).toBool());

    IconBoxTreeWidget *treeWidget = mainWindow->treeWidget();
    // Each entry can only name a category there is; the size the file claims is not trusted further.
    const int size = std::min(settings.beginReadArray(QStringLiteral("categories")),
                              int(categoryModel->categories().count()));
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        const int id = settings.value(QStringLiteral("id")).toInt();
        const bool expanded = settings.value(QStringLiteral("isExpanded")).toBool();
        const QModelIndex index = categoryModel->indexOfCategory(id);
        if (index.isValid())
            treeWidget->setExpanded(index, expanded);
    }
    settings.endArray();
}

void Application::saveSettings()
{
    IconBoxTreeWidget *treeWidget = mainWindow->treeWidget();
    QList<QPair<int, bool>> states;
    for (const Category *category : categoryModel->categories()) {
        const QModelIndex index = categoryModel->indexOfCategory(category->id());
        if (index.isValid())
            states.append({category->id(), treeWidget->isExpandedByUser(index)});
    }

    if (!SettingsFile::prepareForWriting(settingsFileName()))
        return;
    QSettings settings(settingsFileName(), QSettings::IniFormat, this);
    settings.setValue(QStringLiteral("geometry"), mainWindow->saveGeometry());
    settings.setValue(QStringLiteral("showNames"), mainWindow->namesShown());
    settings.beginWriteArray(QStringLiteral("categories"), int(states.size()));
    for (int i = 0; i < states.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("id"), states.at(i).first);
        settings.setValue(QStringLiteral("isExpanded"), states.at(i).second);
    }
    settings.endArray();
}

void Application::addCategory()
{
    const QString name = askCategoryName(mainWindow, tr("Add a new Category"), tr("Name:"), QString());
    if (name.isEmpty())
        return;
    appendNewCategory(name);
}

Category *Application::appendNewCategory(const QString &name)
{
    // Added as a change of its own: an undo takes the category away again.
    return edits->addCategory(name);
}

void Application::addFirstCategory(const QString &name)
{
    if (categoryModel->categories().isEmpty() && !name.isEmpty())
        appendNewCategory(name);
}

void Application::addInstalledApplications()
{
    ApplicationsDialog dialog(mainWindow);
    QList<QPair<int, QString>> categories;
    for (const Category *category : categoryModel->categories())
        categories.append({category->id(), category->name()});
    dialog.setCategories(categories);
    dialog.setApplications(InstalledApplications::scan());
    if (dialog.exec() != QDialog::Accepted)
        return;

    int categoryId = dialog.categoryId();
    if (categoryId <= 0) {
        const Category *category = appendNewCategory(dialog.newCategoryName());
        if (!category)
            return;
        categoryId = category->id();
    }
    // Exactly what a drop of these desktop files on the category's grid does.
    const QStringList files = dialog.checkedFiles();
    for (const QString &file : files)
        addRunItem(std::unique_ptr<RunItem>(runItemFromDroppedFile(file)), categoryId);
    // Unlike a drop, this can go to a closed category: open it, so that the new icons are seen.
    const QModelIndex index = categoryModel->indexOfCategory(categoryId);
    if (index.isValid()) {
        mainWindow->treeWidget()->setExpanded(index, true);
        mainWindow->treeWidget()->scrollTo(index);
    }
}

void Application::addRunItem(std::unique_ptr<RunItem> runItem, int categoryId)
{
    if (Category *category = categoryModel->categoryById(categoryId))
        edits->addRunItem(runItem.release(), category);
}

void Application::startActivatedRunItem(RunItem *runItem)
{
    if (!runItem)
        return;
    const bool wasMissing = runItem->isFileMissing();
    // startRunItem tells the launch monitor of a failed start; here it only shows in the item's looks,
    // once the start found its file gone, or back.
    startRunItem(*runItem);
    if (runItem->isFileMissing() != wasMissing)
        categoryModel->refreshRunItem(runItem, {RunItemRoles::FileMissing, Qt::ToolTipRole});
}

void Application::editRunItem(int categoryId, int runItemIndex)
{
    if (categoryId <= 0 || runItemIndex < 0)
        return;
    Category *category = categoryModel->categoryById(categoryId);
    if (!category)
        return;
    RunItem *runItem = category->runItemAt(runItemIndex);
    if (!runItem)
        return;
    editRunItem(runItem);
}

void Application::editRunItem(RunItem *runItem)
{
    if (!runItem)
        return;
    EditDialog dialog(mainWindow);
    dialog.setName(runItem->name());
    dialog.setFilePath(runItem->filePath());
    dialog.setArguments(runItem->arguments());
    dialog.setWorkingDirectory(runItem->workingDirectory());
    dialog.setIconPath(runItem->iconPath());
    if (dialog.exec() != QDialog::Accepted)
        return;
    RunItem edited;
    edited.setIconPath(dialog.iconPath());
    edited.setIcon(storedIcon(edited.iconPath()));
    RunItemFields fields = RunItemFields::of(edited);
    fields.name = dialog.name();
    fields.filePath = dialog.filePath();
    fields.arguments = dialog.arguments();
    fields.workingDirectory = dialog.workingDirectory();
    edits->editRunItem(runItem, fields);
}

void Application::renameCategory(Category *category)
{
    if (!category)
        return;
    const QString name = askCategoryName(mainWindow, tr("Rename Category"), tr("Name:"), category->name());
    if (name.isEmpty() || name == category->name())
        return;
    edits->renameCategory(category, name);
}

bool Application::exportCatalogueFile(const QString &path, QString *error)
{
    int count = 0;
    if (!CatalogueTransfer::exportCatalogue(*dataManager, path, error, &count)) {
        mainWindow->statusBar()->showMessage(*error, messageTimeoutMs);
        return false;
    }
    mainWindow->statusBar()->showMessage(tr("%n categories written to %1", nullptr, count).arg(path),
                                         messageTimeoutMs);
    return true;
}

bool Application::importCatalogueFile(const QString &path, QString *error)
{
    QList<Category *> imported;
    if (!CatalogueTransfer::importCatalogue(*dataManager, path, &imported, error)) {
        mainWindow->statusBar()->showMessage(*error, messageTimeoutMs);
        return false;
    }
    showImportedCategories(imported);
    mainWindow->statusBar()->showMessage(
        tr("%n categories imported from %1", nullptr, int(imported.count())).arg(path), messageTimeoutMs);
    return true;
}

void Application::showImportedCategories(const QList<Category *> &categories)
{
    for (Category *category : categories) {
        categoryModel->appendCategory(category);
        const QModelIndex index = categoryModel->indexOfCategory(category->id());
        if (index.isValid())
            mainWindow->treeWidget()->setExpanded(index, true);
    }
}

void Application::iconActivated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Context:
        quit();
        break;
    case QSystemTrayIcon::DoubleClick:
    case QSystemTrayIcon::Trigger:
        bringWindowToFront();
        break;
    case QSystemTrayIcon::MiddleClick:
    case QSystemTrayIcon::Unknown:
        break;
    }
}

void Application::bringWindowToFront()
{
    // Summoned means ready to type: whatever is typed next replaces the last filter.
    mainWindow->showNormal();
    mainWindow->raise();
    mainWindow->activateWindow();
    mainWindow->focusFilter();
}

void Application::quit()
{
    // Later starts wait for this process to end instead of handing over to it.
    m_application.closeChannels();
    saveSettings();
    dataManager->vacuum();
    // Closed, which hides it; it goes with the controller once the event loop has ended.
    mainWindow->close();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::quit();
}
