// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <memory>

class Category;
class CategoryItemModel;
class DataManager;
class EditHistory;
class InstanceCommands;
class MainWindow;
class RunItem;
class SingleApplication;

// Owns the long-lived parts of the program and is its controller: the views and models report what
// the user asked for through signals, and the slots turn each request into dialogs, store writes and
// model updates. It lives inside the Qt application object `application` (see runInstanceProgram):
// made after it, gone before it, and everything it owns goes with it.
class Application : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Application)

public:
    // Opens the catalogue and builds the window; the event loop's first turn shows it (init).
    explicit Application(SingleApplication &application, QObject *parent = nullptr);
    ~Application() override;

    // Catalogue files of a running program (CatalogueTransfer): the export writes the catalogue to
    // `path`; the import adds the file's categories to the catalogue and shows them in the window.
    // Both report in the status bar too; false with the reason in `error` on failure.
    bool exportCatalogueFile(const QString &path, QString *error);
    bool importCatalogueFile(const QString &path, QString *error);
    // Takes categories that were just stored (an import) into the category model, each expanded.
    void showImportedCategories(const QList<Category *> &categories);

private slots:
    void init();
    void addCategory();
    // Starts an item that a grid activated, and shows it faded, or no longer faded, when the start found
    // its file gone, or back.
    void startActivatedRunItem(RunItem *runItem);
    void editRunItem(int categoryId, int runItemIndex);
    void editRunItem(RunItem *runItem);
    void renameCategory(Category *category);
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    void bringWindowToFront();
    void quit();
    void saveSettings();

private:
    // The controller test drives the real program and reaches the settings and style-sheet steps
    // and the four members directly.
    friend class ApplicationTest;

    void createTrayIcon();
    void connectSignals();
    // Stores a category with this name as the last one and shows it open; null when the store refuses.
    Category *appendNewCategory(const QString &name);
    // Files dropped on a window without categories: their category is made without asking.
    void addFirstCategory(const QString &name);
    // A new item for the end of the category (a dropped file, a chosen application); the history owns
    // it from then on. An unknown category discards it.
    void addRunItem(std::unique_ptr<RunItem> runItem, int categoryId);
    // The applications dialog; the checked applications are added as a drop of their desktop files.
    void addInstalledApplications();
    void applyStyleSheet();
    void restoreSettings();
    void showCatalogueAccess();
    void continueBackup();

    SingleApplication &m_application;
    // A top-level window has no parent object to own it: the controller does, and it goes first when
    // the controller goes, while everything it reports to still exists.
    std::unique_ptr<MainWindow> m_window;
    MainWindow *mainWindow = nullptr; // m_window, for the many uses that only look at it
    DataManager *dataManager = nullptr;
    CategoryItemModel *categoryModel = nullptr;
    QSystemTrayIcon *trayIcon = nullptr;
    // Carries out the user's changes as undoable steps.
    EditHistory *edits = nullptr;
    InstanceCommands *m_instanceCommands = nullptr;
};
