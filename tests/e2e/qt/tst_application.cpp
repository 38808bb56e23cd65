// SPDX-License-Identifier: GPL-3.0-or-later
// The application controller, driven inside the real program: main() hands over to runInstanceProgram,
// which creates the single-instance application object and the controller, and the controller the
// store, the model and the window; the checks run from its event loop once init has shown the window. It
// needs a system tray, so CTest runs it in a private X session with a tray host and a window manager.
//
// The functions share one program run and run in order: later ones build on the catalogue that
// earlier ones made, and the last one quits through the window's Quit action. What can only be seen
// after the event loop has ended (the exit code, the main window gone) is checked in main().

#include "AppHarness.h"
#include "CatalogueQuery.h"
#include "app/Application.h"
#include "app/SingleApplication.h"
#include "app/runInstanceProgram.h"
#include "dialogs/EditDialog.h"
#include "editing/EditHistory.h"
#include "icons/extractIcon.h"
#include "instance/InstanceIdentity.h"
#include "instance/InstanceMessageFrame.h"
#include "instance/LocalSocketConnection.h"
#include "models/CategoryItemModel.h"
#include "start/InstanceStart.h"
#include "store/Category.h"
#include "store/DataManager.h"
#include "store/FieldLengths.h"
#include "store/RunItem.h"
#include "system/currentExecutable.h"
#include "widgets/FilterLineEdit.h"
#include "widgets/GridCell.h"
#include "widgets/GridPool.h"
#include "widgets/IconBoxTreeWidget.h"
#include "widgets/MainWindow.h"
#include "widgets/RunItemListWidget.h"

#include <QAction>
#include <QDir>
#include <QInputDialog>
#include <QMetaMethod>
#include <QMimeData>
#include <QPointer>
#include <QScopeGuard>
#include <QSessionManager>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

// One answer to the next modal dialog, given from inside its exec() loop. Unlike a free-running
// watcher it is cancelled when it goes out of scope, so that it never meets a later test's dialog.
class ModalAnswer
{
public:
    explicit ModalAnswer(std::function<void(QDialog *)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            m_timer.stop();
            ++m_count;
            m_answer(dialog);
        });
        m_timer.start();
    }
    int count() const { return m_count; }

private:
    std::function<void(QDialog *)> m_answer;
    QTimer m_timer;
    int m_count = 0;
};

// What an input dialog showed when it was answered.
struct InputSeen
{
    QString title;
    QString label;
    QString initialText;
    QWidget *parent = nullptr;
    QLineEdit::EchoMode echoMode = QLineEdit::Password;
};

// Answers the next input dialog: with `text` and OK, or with Cancel when `text` is null.
std::unique_ptr<ModalAnswer> answerInput(const QString &text, InputSeen *seen)
{
    return std::make_unique<ModalAnswer>([text, seen](QDialog *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        if (!input) {
            dialog->reject();
            return;
        }
        *seen = {input->windowTitle(), input->labelText(), input->textValue(), input->parentWidget(),
                 input->textEchoMode()};
        if (text.isNull()) {
            input->reject();
        } else {
            input->setTextValue(text);
            input->accept();
        }
    });
}

using CatalogueQuery::number;
using CatalogueQuery::row;

bool execute(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database());
    return query.exec(sql);
}

// Rows written through the catalogue connection since it was opened.
int totalChanges()
{
    return number("SELECT total_changes()");
}

// The catalogue as lines, categories and their items with what the user sees of them, numbered by
// their places (the window) or by their stored positions (the file, a load of it).
QStringList describe(const QList<Category *> &categories, bool byPlace)
{
    QStringList lines;
    for (int row = 0; row < categories.size(); ++row) {
        const Category *category = categories.at(row);
        lines << QString("%1 %2").arg(byPlace ? row : category->position()).arg(category->name());
        for (int index = 0; index < category->runItems().size(); ++index) {
            const RunItem *item = category->runItems().at(index);
            lines << QString("  %1 %2|%3|%4")
                         .arg(byPlace ? index : item->position())
                         .arg(item->name(), item->filePath(), item->arguments());
        }
    }
    return lines;
}

QStringList describeFile()
{
    QStringList lines;
    QSqlQuery categories(QSqlDatabase::database());
    categories.exec("SELECT cat_id, position, name FROM Category ORDER BY position, cat_id");
    while (categories.next()) {
        lines << QString("%1 %2").arg(categories.value(1).toInt()).arg(categories.value(2).toString());
        QSqlQuery items(QSqlDatabase::database());
        items.exec(QString("SELECT position, name, filePath, arguments FROM RunItem WHERE cat_id = %1 "
                           "ORDER BY position, ri_id")
                       .arg(categories.value(0).toInt()));
        while (items.next())
            lines << QString("  %1 %2|%3|%4")
                         .arg(items.value(0).toInt())
                         .arg(items.value(1).toString(), items.value(2).toString(),
                              items.value(3).toString());
    }
    return lines;
}

std::unique_ptr<RunItem> newRunItem(const QString &name, const QString &filePath)
{
    auto item = std::make_unique<RunItem>();
    item->setName(name);
    item->setFilePath(filePath);
    item->setIconPath(QString(PEXO_TEST_DATA_DIR) + "/icons/image.png");
    item->setIcon(storedIcon(item->iconPath()));
    return item;
}

const char *const kSlotSignatures[] = {
    "init()",
    "addCategory()",
    "startActivatedRunItem(RunItem*)",
    "editRunItem(int,int)",
    "editRunItem(RunItem*)",
    "renameCategory(Category*)",
    "iconActivated(QSystemTrayIcon::ActivationReason)",
    "bringWindowToFront()",
    "quit()",
    "saveSettings()",
};

} // namespace

class ApplicationTest : public QObject
{
    Q_OBJECT

public:
    // The controller, once runInstanceProgram has made it.
    void setApplication(Application *application) { m_app = application; }

    bool quitRequested() const { return m_quitRequested; }
    QPointer<MainWindow> windowAtQuit() const { return m_windowAtQuit; }

private:
    // Sends a message the way a second start does, over this program's own single-instance socket;
    // the event loop then reads and carries it out.
    bool sendToOwnChannel(const QString &message)
    {
        const std::optional<InstanceIdentity> identity = InstanceIdentity::ofProgram(currentExecutablePath());
        const std::optional<QByteArray> frame = InstanceMessageFrame::encode(message);
        LocalSocketConnection connection;
        return identity && frame && connection.connectTo(identity->program.socketPath) &&
               connection.send(*frame, QDeadlineTimer(5000));
    }

private slots:
    void initTestCase();
    void slotsInMetaObjectOrder();
    void startState();
    void addCategory_data();
    void addCategory();
    void addCategoryRefusedByDatabase();
    void renameCategory_data();
    void renameCategory();
    void addRunItem_data();
    void addRunItem();
    void editRunItemFromRightClick();
    void editRunItemCancelled();
    void editRunItemWithoutItem_data();
    void editRunItemWithoutItem();
    void deleteRunItemWithDeleteKey();
    void movesReachTheStore();
    void filterNarrowsEveryGrid();
    void undoAndRedoEachKind_data();
    void undoAndRedoEachKind();
    void deleteCategory();
    void trayActivation_data();
    void trayActivation();
    void bringWindowToFront();
    void summonedReadyToType_data();
    void summonedReadyToType();
    void saveSettings();
    void saveSettingsWhileFiltering();
    void commitDataRequestSavesSettings();
    void restoreSettings();
    void hostileSettingsFiles();
    void showNamesToggle();
    void exportAndImportThroughTheWindow();
    void longNamesAreBoundedOnScreen();
    void styleSheet_data();
    void styleSheet();
    void styleSheetThatIsAPipe();
    void quitSequence();

private:
    IconBoxTreeWidget *tree() const { return m_app->mainWindow->treeWidget(); }
    CategoryItemModel *model() const { return m_app->categoryModel; }
    Category *categoryNamed(const QString &name) const;
    Category *makeCategory(const QString &name);
    RunItemListWidget *gridOf(const Category *category) const;

    Application *m_app = nullptr;
    bool m_quitRequested = false;
    QPointer<MainWindow> m_windowAtQuit;
};

Category *ApplicationTest::categoryNamed(const QString &name) const
{
    for (Category *category : model()->categories()) {
        if (category->name() == name)
            return category;
    }
    return nullptr;
}

Category *ApplicationTest::makeCategory(const QString &name)
{
    InputSeen seen;
    const auto answer = answerInput(name, &seen);
    emit m_app->mainWindow->addCategoryRequested();
    return categoryNamed(name);
}

RunItemListWidget *ApplicationTest::gridOf(const Category *category) const
{
    const QModelIndex index = model()->indexOfCategory(category->id());
    return qobject_cast<RunItemListWidget *>(tree()->indexWidget(model()->index(0, 0, index)));
}

void ApplicationTest::initTestCase()
{
    QVERIFY(m_app->mainWindow);
    QVERIFY(m_app->dataManager);
    QVERIFY(m_app->categoryModel);
    QVERIFY(m_app->trayIcon);
    QVERIFY(QSqlDatabase::database().isOpen());
}

void ApplicationTest::slotsInMetaObjectOrder()
{
    const QMetaObject *meta = m_app->metaObject();
    QCOMPARE(meta->className(), "Application");
    QCOMPARE(meta->methodCount() - meta->methodOffset(), int(std::size(kSlotSignatures)));
    for (int i = 0; i < int(std::size(kSlotSignatures)); ++i) {
        const QMetaMethod method = meta->method(meta->methodOffset() + i);
        QCOMPARE(method.methodSignature(), QByteArray(kSlotSignatures[i]));
        QCOMPARE(method.methodType(), QMetaMethod::Slot);
        QCOMPARE(method.access(), QMetaMethod::Private);
    }
}

void ApplicationTest::startState()
{
    MainWindow *window = m_app->mainWindow;
    QVERIFY(window->isVisible());
    QVERIFY(!window->isMinimized() && !window->isMaximized());
    QVERIFY(!window->parent());
    QVERIFY(!QApplication::quitOnLastWindowClosed());

    // The Qt application object takes later starts' messages from the start.
    QVERIFY(qobject_cast<SingleApplication *>(qApp));
    const std::optional<InstanceIdentity> identity = InstanceIdentity::ofProgram(currentExecutablePath());
    QVERIFY(identity);
    QVERIFY(LocalSocketConnection().connectTo(identity->program.socketPath));

    QCOMPARE(m_app->dataManager->parent(), m_app);
    QCOMPARE(static_cast<QObject *>(m_app->categoryModel)->parent(), tree());
    QCOMPARE(tree()->model(), m_app->categoryModel);

    QSystemTrayIcon *tray = m_app->trayIcon;
    QCOMPARE(tray->parent(), window);
    QVERIFY(tray->isVisible());
    QVERIFY(!tray->icon().isNull());
    QCOMPARE(tray->toolTip(), QString("Close Pexo with right click"));
    QVERIFY(!tray->contextMenu());
    QVERIFY(QFile::exists("Pexo.sqlite"));
}

void ApplicationTest::addCategory_data()
{
    QTest::addColumn<QString>("answer"); // null: Cancel
    QTest::addColumn<bool>("created");
    QTest::addRow("name") << "Tools" << true;
    QTest::addRow("a single blank") << " " << true;
    QTest::addRow("empty name") << "" << false;
    QTest::addRow("cancelled") << QString() << false;
}

void ApplicationTest::addCategory()
{
    QFETCH(QString, answer);
    QFETCH(bool, created);
    const int rowsBefore = model()->rowCount();
    const int storedBefore = number("SELECT count(*) FROM Category");

    InputSeen seen;
    const auto answerer = answerInput(answer, &seen);
    // The tool bar's action: the window turns it into addCategoryRequested, which reaches the slot.
    auto *action = m_app->mainWindow->findChild<QAction *>("addCategoryAction");
    QVERIFY(action);
    action->trigger();

    QCOMPARE(answerer->count(), 1);
    QCOMPARE(seen.title, QString("Add a new Category"));
    QCOMPARE(seen.label, QString("Name:"));
    QCOMPARE(seen.initialText, QString());
    QCOMPARE(seen.parent, m_app->mainWindow);
    QCOMPARE(seen.echoMode, QLineEdit::Normal);

    if (!created) {
        QCOMPARE(model()->rowCount(), rowsBefore);
        QCOMPARE(number("SELECT count(*) FROM Category"), storedBefore);
        return;
    }
    QCOMPARE(model()->rowCount(), rowsBefore + 1);
    Category *category = model()->categories().last();
    QCOMPARE(category->name(), answer);
    QCOMPARE(category->position(), rowsBefore);
    QVERIFY(category->id() > 0);
    QCOMPARE(row(QString("SELECT position, name FROM Category WHERE cat_id = %1").arg(category->id())),
             QVariantList({rowsBefore, answer}));
    const QModelIndex index = model()->indexOfCategory(category->id());
    QCOMPARE(index.row(), rowsBefore);
    QVERIFY(tree()->isExpanded(index));
    // The category's grid opens in the tree as soon as the tree lays the new row out (its grid pool
    // opens every grid it makes).
    QTRY_VERIFY(gridOf(category));
    RunItemListWidget *grid = gridOf(category);
    QCOMPARE(grid->property("categoryId").toInt(), category->id());
}

void ApplicationTest::addCategoryRefusedByDatabase()
{
    const int rowsBefore = model()->rowCount();
    QVERIFY(execute("PRAGMA query_only = ON"));
    InputSeen seen;
    {
        const auto answerer = answerInput("Refused", &seen);
        emit m_app->mainWindow->addCategoryRequested();
        QCOMPARE(answerer->count(), 1);
    }
    QVERIFY(execute("PRAGMA query_only = OFF"));
    QCOMPARE(model()->rowCount(), rowsBefore);
    QVERIFY(!categoryNamed("Refused"));
    QCOMPARE(number("SELECT count(*) FROM Category WHERE name = 'Refused'"), 0);
}

void ApplicationTest::renameCategory_data()
{
    QTest::addColumn<QString>("answer"); // null: Cancel
    QTest::addColumn<QString>("expected");
    QTest::addRow("new name") << "Utilities"
                              << "Utilities";
    QTest::addRow("same name") << "Rename me"
                               << "Rename me";
    QTest::addRow("empty name") << ""
                                << "Rename me";
    QTest::addRow("cancelled") << QString() << "Rename me";
    QTest::addRow("differs in case only") << "rename me"
                                          << "rename me";
}

void ApplicationTest::renameCategory()
{
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    Category *category = categoryNamed("Rename me");
    if (!category)
        category = makeCategory("Rename me");
    QVERIFY(category);
    const int changesBefore = totalChanges();
    const QModelIndex index = model()->indexOfCategory(category->id());

    InputSeen seen;
    const auto answerer = answerInput(answer, &seen);
    // The tree's context menu asks with the row's index; the model maps it to the category.
    emit tree()->renameCategoryRequested(index);

    QCOMPARE(answerer->count(), 1);
    QCOMPARE(seen.title, QString("Rename Category"));
    QCOMPARE(seen.label, QString("Name:"));
    QCOMPARE(seen.initialText, QString("Rename me"));
    QCOMPARE(seen.parent, m_app->mainWindow);
    QCOMPARE(seen.echoMode, QLineEdit::Normal);
    QCOMPARE(category->name(), expected);
    QCOMPARE(model()->data(model()->indexOfCategory(category->id())).toString(), expected);
    QCOMPARE(row(QString("SELECT name FROM Category WHERE cat_id = %1").arg(category->id())),
             QVariantList({expected}));
    if (expected == "Rename me")
        QCOMPARE(totalChanges(), changesBefore); // nothing written at all
    else {
        // The next row starts over from the old name.
        category->setName("Rename me");
        m_app->dataManager->updateCategory(category);
    }
}

void ApplicationTest::addRunItem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<bool>("knownCategory");
    QTest::addColumn<bool>("databaseRefuses");
    QTest::addColumn<bool>("added");
    QTest::addRow("valid") << "Alpha editor"
                           << "/usr/bin/alpha" << true << false << true;
    QTest::addRow("second valid") << "Beta viewer"
                                  << "/usr/bin/beta" << true << false << true;
    QTest::addRow("empty name") << ""
                                << "/usr/bin/gamma" << true << false << false;
    QTest::addRow("empty file path") << "Gamma"
                                     << "" << true << false << false;
    QTest::addRow("unknown category") << "Delta"
                                      << "/usr/bin/delta" << false << false << false;
    QTest::addRow("database refuses") << "Epsilon"
                                      << "/usr/bin/epsilon" << true << true << false;
}

void ApplicationTest::addRunItem()
{
    QFETCH(QString, name);
    QFETCH(QString, filePath);
    QFETCH(bool, knownCategory);
    QFETCH(bool, databaseRefuses);
    QFETCH(bool, added);
    Category *category = categoryNamed("Tools");
    QVERIFY(category);
    const int countBefore = int(category->runItems().size());
    const int storedBefore = number("SELECT count(*) FROM RunItem");
    RunItemListWidget *grid = gridOf(category);
    QVERIFY(grid);

    std::unique_ptr<RunItem> dropped = newRunItem(name, filePath);
    RunItem *item = dropped.get(); // looked at only when it was added
    if (databaseRefuses)
        QVERIFY(execute("PRAGMA query_only = ON"));
    // Files dropped on a category's grid: the tree hands each new item over with the category's id.
    // A refused item is deleted by the controller (a leak would show in the sanitizer build).
    tree()->handOverDroppedItem(std::move(dropped), knownCategory ? category->id() : 4711);
    if (databaseRefuses)
        QVERIFY(execute("PRAGMA query_only = OFF"));

    if (!added) {
        QCOMPARE(int(category->runItems().size()), countBefore);
        QCOMPARE(grid->model()->rowCount(), countBefore);
        QCOMPARE(number("SELECT count(*) FROM RunItem"), storedBefore);
        return;
    }
    QCOMPARE(int(category->runItems().size()), countBefore + 1);
    QCOMPARE(category->runItems().last(), item);
    QCOMPARE(item->categoryId(), category->id());
    QCOMPARE(item->position(), countBefore);
    QVERIFY(item->id() > 0);
    QCOMPARE(grid->model()->rowCount(), countBefore + 1);
    QCOMPARE(grid->model()->index(countBefore, 0).data().toString(), name);
    QCOMPARE(
        row(QString("SELECT cat_id, position, name, filePath FROM RunItem WHERE ri_id = %1").arg(item->id())),
        QVariantList({category->id(), countBefore, name, filePath}));
}

void ApplicationTest::editRunItemFromRightClick()
{
    Category *category = categoryNamed("Tools");
    QVERIFY(category && category->runItems().size() >= 2);
    RunItem *item = category->runItemAt(1);
    RunItemListWidget *grid = gridOf(category);
    QVERIFY(grid);
    QTRY_VERIFY(grid->isVisible());
    const QRect rect = grid->visualRect(grid->model()->index(1, 0));
    QVERIFY(rect.isValid());

    // The grid reports the right-button release, the tree maps it to (category id, item index).
    QStringList shown;
    const QString icoPath = QString(PEXO_TEST_DATA_DIR) + "/icons/sizes.ico";
    const auto answerer = std::make_unique<ModalAnswer>([&](QDialog *dialog) {
        auto *edit = qobject_cast<EditDialog *>(dialog);
        if (!edit) {
            dialog->reject();
            return;
        }
        shown << edit->name() << edit->filePath() << edit->arguments() << edit->workingDirectory()
              << edit->iconPath()
              << (edit->parentWidget() == m_app->mainWindow ? QString("child of the window") : QString());
        edit->setName("Beta edited");
        edit->setFilePath("/opt/beta/bin/beta");
        edit->setArguments("--flag \"two words\"");
        edit->setWorkingDirectory("/opt/beta");
        edit->setIconPath(icoPath);
        edit->accept();
    });
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, rect.center());

    QCOMPARE(answerer->count(), 1);
    QCOMPARE(shown, QStringList({"Beta viewer", "/usr/bin/beta", "", "",
                                 QString(PEXO_TEST_DATA_DIR) + "/icons/image.png", "child of the window"}));
    QCOMPARE(item->name(), QString("Beta edited"));
    QCOMPARE(item->filePath(), QString("/opt/beta/bin/beta"));
    QCOMPARE(item->arguments(), QString("--flag \"two words\""));
    QCOMPARE(item->workingDirectory(), QString("/opt/beta"));
    QCOMPARE(item->iconPath(), icoPath);
    // The icon was extracted again from the new location, for twice the density: drawn at 32 x 32.
    QCOMPARE(item->icon().size(), QSize(64, 64));
    QCOMPARE(item->icon().deviceIndependentSize(), QSizeF(32, 32));
    const QVariantList stored =
        row(QString("SELECT name, filePath, arguments, workingDirectory, iconPath, iconData FROM RunItem "
                    "WHERE ri_id = %1")
                .arg(item->id()));
    QCOMPARE(stored.mid(0, 5), QVariantList({"Beta edited", "/opt/beta/bin/beta", "--flag \"two words\"",
                                             "/opt/beta", icoPath}));
    QImage storedIcon;
    QVERIFY(storedIcon.loadFromData(stored.value(5).toByteArray(), "PNG"));
    // A plain 64 x 64 PNG, as any reader of the catalogue reads it.
    QCOMPARE(storedIcon.size(), QSize(64, 64));
    storedIcon.setDevicePixelRatio(2.0);
    QCOMPARE(storedIcon.convertToFormat(QImage::Format_ARGB32),
             item->icon().toImage().convertToFormat(QImage::Format_ARGB32));
}

void ApplicationTest::editRunItemCancelled()
{
    Category *category = categoryNamed("Tools");
    QVERIFY(category);
    RunItem *item = category->runItemAt(0);
    QVERIFY(item);
    const qint64 iconKey = item->icon().cacheKey();
    const int changesBefore = totalChanges();

    const auto answerer = std::make_unique<ModalAnswer>([](QDialog *dialog) {
        if (auto *edit = qobject_cast<EditDialog *>(dialog)) {
            edit->setName("Not kept");
            edit->setIconPath("/nonexistent.ico");
        }
        dialog->reject();
    });
    emit tree()->rightClickedRunItem(category->id(), 0);

    QCOMPARE(answerer->count(), 1);
    QCOMPARE(item->name(), QString("Alpha editor"));
    QCOMPARE(item->iconPath(), QString(PEXO_TEST_DATA_DIR) + "/icons/image.png");
    QCOMPARE(item->icon().cacheKey(), iconKey);
    QCOMPARE(totalChanges(), changesBefore);
}

void ApplicationTest::editRunItemWithoutItem_data()
{
    QTest::addColumn<int>("categoryId"); // -1: the "Tools" category
    QTest::addColumn<int>("index");      // -1000: the number of its items
    QTest::addRow("category id 0") << 0 << 0;
    QTest::addRow("negative category id") << -3 << 0;
    QTest::addRow("unknown category") << 4711 << 0;
    QTest::addRow("negative index") << -1 << -1;
    QTest::addRow("index == count") << -1 << -1000;
    QTest::addRow("index past the end") << -1 << 1000;
}

void ApplicationTest::editRunItemWithoutItem()
{
    QFETCH(int, categoryId);
    QFETCH(int, index);
    Category *category = categoryNamed("Tools");
    QVERIFY(category);
    if (categoryId == -1)
        categoryId = category->id();
    if (index == -1000)
        index = int(category->runItems().size());

    // A dialog opened by the slot would block the emit until answered: the answer then counts it.
    const auto answerer = std::make_unique<ModalAnswer>([](QDialog *dialog) { dialog->reject(); });
    emit tree()->rightClickedRunItem(categoryId, index);
    QCOMPARE(answerer->count(), 0);
}

void ApplicationTest::deleteRunItemWithDeleteKey()
{
    Category *category = categoryNamed("Tools");
    QVERIFY(category && category->runItems().size() == 2);
    RunItemListWidget *grid = gridOf(category);
    RunItem *item = category->runItemAt(0);
    const int id = item->id();
    QCOMPARE(number(QString("SELECT count(*) FROM RunItem WHERE ri_id = %1").arg(id)), 1);

    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Delete);

    QCOMPARE(int(category->runItems().size()), 1);
    QCOMPARE(category->runItemAt(0)->name(), QString("Beta edited"));
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(number(QString("SELECT count(*) FROM RunItem WHERE ri_id = %1").arg(id)), 0);
}

void ApplicationTest::movesReachTheStore()
{
    Category *source = makeCategory("Source");
    Category *target = makeCategory("Target");
    QVERIFY(source && target);
    for (const QString &name : {QString("one"), QString("two"), QString("three")})
        tree()->handOverDroppedItem(newRunItem(name, "/usr/bin/" + name), source->id());
    tree()->handOverDroppedItem(newRunItem("four", "/usr/bin/four"), target->id());
    QCOMPARE(int(source->runItems().size()), 3);

    // Reordering inside a category: the model announces the new positions, the store writes them.
    source->moveRunItem(0, 2);
    const QString positions("SELECT group_concat(name, ',') FROM (SELECT name FROM RunItem WHERE cat_id = %1 "
                            "ORDER BY position)");
    QCOMPARE(row(positions.arg(source->id())), QVariantList({"two,three,one"}));

    // Moving to another category: the item's new category and the target's positions are written.
    RunItem *moved = source->runItemAt(0);
    model()->moveRunItemToCategory(source->id(), moved->id(), target->id(), 0);
    QCOMPARE(moved->categoryId(), target->id());
    QCOMPARE(number(QString("SELECT cat_id FROM RunItem WHERE ri_id = %1").arg(moved->id())), target->id());
    QCOMPARE(row(positions.arg(target->id())), QVariantList({"two,four"}));
}

void ApplicationTest::filterNarrowsEveryGrid()
{
    Category *tools = categoryNamed("Tools");
    Category *source = categoryNamed("Source");
    Category *target = categoryNamed("Target");
    QVERIFY(tools && source && target);
    // Counted by the model: a category without matches is hidden, and its grid goes with it.
    const auto shown = [this](const Category *category) {
        return model()->visibleItemCount(model()->indexOfCategory(category->id()).row());
    };
    FilterLineEdit *lineEdit = m_app->mainWindow->lineEdit();

    // Typed into the filter field: "*" stands for any run of characters, case is ignored.
    QTest::keyClicks(lineEdit, "T*E");
    QTRY_COMPARE(shown(tools), 1); // "Beta edited"
    QCOMPARE(shown(source), 1);    // "three" (not "one")
    QCOMPARE(shown(target), 0);    // "two", "four"
    RunItemListWidget *sourceGrid = gridOf(source);
    QVERIFY(sourceGrid);
    QCOMPARE(sourceGrid->model()->rowCount(), 1);
    lineEdit->clear();
    QTRY_COMPARE(shown(source), 2);
    QCOMPARE(shown(tools), 1);
    QCOMPARE(shown(target), 2);
}

void ApplicationTest::undoAndRedoEachKind_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"drop", "delete key", "move within", "move across", "edit", "add category",
                             "rename category", "delete category", "move category"})
        QTest::addRow("%s", kind) << QString::fromLatin1(kind);
}

// Each kind of change the user makes in the window, undone with Ctrl+Z and redone with Ctrl+Shift+Z,
// Ctrl+Y or the tool bar's action: after every step the window, the file and a load of the file agree.
void ApplicationTest::undoAndRedoEachKind()
{
    QFETCH(QString, kind);
    MainWindow *window = m_app->mainWindow;
    window->showNormal();
    window->activateWindow();
    QTRY_VERIFY(window->isActiveWindow());
    Category *source = categoryNamed("Source");
    Category *target = categoryNamed("Target");
    QVERIFY(source && target && source->runItems().size() >= 2);
    // Grids are made for the rows in view once the tree has laid them out.
    QTRY_VERIFY(gridOf(source) && gridOf(target));
    const auto consistent = [this](QStringList *shown) {
        *shown = describe(model()->categories(), true);
        const QStringList stored = describeFile();
        const QList<Category *> loaded = m_app->dataManager->loadCategories();
        const QStringList reloaded = describe(loaded, false);
        qDeleteAll(loaded);
        if (stored == *shown && reloaded == *shown)
            return true;
        qWarning().noquote() << "window:" << *shown << "\nfile:" << stored << "\nload:" << reloaded;
        return false;
    };
    QStringList before;
    QVERIFY(consistent(&before));
    const int steps = m_app->edits->stack().index();
    InputSeen seen;

    if (kind == "drop") {
        tree()->handOverDroppedItem(newRunItem("five", "/usr/bin/five"), source->id());
    } else if (kind == "delete key") {
        RunItemListWidget *grid = gridOf(source);
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClick(grid, Qt::Key_Delete);
        QVERIFY(window->statusBar()->currentMessage().contains("Ctrl+Z"));
    } else if (kind == "move within" || kind == "move across") {
        auto *from = static_cast<QSortFilterProxyModel *>(gridOf(source)->model());
        auto *to =
            static_cast<QSortFilterProxyModel *>(gridOf(kind == "move within" ? source : target)->model());
        const std::unique_ptr<QMimeData> mime(from->mimeData({from->index(0, 0)}));
        QVERIFY(to->dropMimeData(mime.get(), Qt::MoveAction, -1, -1, to->index(1, 0)));
    } else if (kind == "edit") {
        const auto answerer = std::make_unique<ModalAnswer>([](QDialog *dialog) {
            if (auto *edit = qobject_cast<EditDialog *>(dialog)) {
                edit->setName("edited");
                edit->setArguments("--edited");
            }
            dialog->accept();
        });
        emit tree()->rightClickedRunItem(source->id(), 1);
        QCOMPARE(answerer->count(), 1);
    } else if (kind == "add category") {
        const auto answerer = answerInput("Added", &seen);
        emit m_app->mainWindow->addCategoryRequested();
    } else if (kind == "rename category") {
        const auto answerer = answerInput("Renamed", &seen);
        emit tree()->renameCategoryRequested(model()->indexOfCategory(target->id()));
    } else if (kind == "delete category") {
        emit tree()->deleteCategoryRequested(model()->indexOfCategory(source->id()));
    } else if (kind == "move category") {
        emit tree()->moveCategoryRequested(model()->indexOfCategory(target->id()), 0);
    }
    QCOMPARE(m_app->edits->stack().index(), steps + 1);
    QStringList after;
    QVERIFY(consistent(&after));
    QVERIFY(after != before);

    QStringList shown;
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(consistent(&shown));
    QCOMPARE(shown, before);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(consistent(&shown));
    QCOMPARE(shown, after);
    window->undoAction()->trigger();
    QVERIFY(consistent(&shown));
    QCOMPARE(shown, before);
    QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(consistent(&shown));
    QCOMPARE(shown, after);
    // The row ends as the user left it: back as it was before the change.
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(consistent(&shown));
    QCOMPARE(shown, before);
    QCOMPARE(m_app->edits->stack().index(), steps);
}

void ApplicationTest::deleteCategory()
{
    Category *category = makeCategory("Doomed");
    QVERIFY(category);
    // Enough rows with icons that removing them frees pages of the file (compacted when quitting).
    for (int i = 0; i < 40; ++i)
        tree()->handOverDroppedItem(newRunItem(QString("doomed %1").arg(i), "/usr/bin/doomed"),
                                    category->id());
    QCOMPARE(int(category->runItems().size()), 40);
    const int id = category->id();
    const int rowsBefore = model()->rowCount();
    QPointer<Category> guard(category);

    // The tree's context menu: the model takes the row out and hands the category to the controller.
    emit tree()->deleteCategoryRequested(model()->indexOfCategory(id));

    // Out of the tree and the file; the undo history keeps it, to bring it back.
    QVERIFY(!guard.isNull());
    QVERIFY(!model()->categories().contains(category));
    QCOMPARE(model()->rowCount(), rowsBefore - 1);
    QVERIFY(!model()->categoryById(id));
    QCOMPARE(number(QString("SELECT count(*) FROM Category WHERE cat_id = %1").arg(id)), 0);
    QCOMPARE(number(QString("SELECT count(*) FROM RunItem WHERE cat_id = %1").arg(id)), 0);
    // The tree repaints without the deleted category (a read of it would show in the sanitizer build).
    m_app->mainWindow->repaint();
    QVERIFY(AppHarness::waitForPaint(tree()->viewport()));
}

void ApplicationTest::trayActivation_data()
{
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<QString>("windowBefore");
    QTest::addColumn<bool>("shown");
    QTest::addRow("click, hidden") << QSystemTrayIcon::Trigger << "hidden" << true;
    QTest::addRow("click, minimised") << QSystemTrayIcon::Trigger << "minimised" << true;
    QTest::addRow("click, maximised") << QSystemTrayIcon::Trigger << "maximised" << true;
    QTest::addRow("double click, hidden") << QSystemTrayIcon::DoubleClick << "hidden" << true;
    QTest::addRow("middle click, hidden") << QSystemTrayIcon::MiddleClick << "hidden" << false;
    QTest::addRow("unknown, hidden") << QSystemTrayIcon::Unknown << "hidden" << false;
}

void ApplicationTest::trayActivation()
{
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(QString, windowBefore);
    QFETCH(bool, shown);
    MainWindow *window = m_app->mainWindow;
    if (windowBefore == "hidden") {
        window->close(); // the title-bar button: the window only hides
        QTRY_VERIFY(!window->isVisible());
    } else if (windowBefore == "minimised") {
        window->showMinimized();
        QTRY_VERIFY(window->isMinimized());
    } else {
        window->showMaximized();
        QTRY_VERIFY(window->isMaximized());
    }

    emit m_app->trayIcon->activated(reason);

    if (shown) {
        QTRY_VERIFY(window->isVisible());
        QVERIFY(!window->isMinimized());
        QVERIFY(!window->isMaximized());
    } else {
        // The activation is handled as it is emitted; anything it set off has run once the event loop
        // has passed.
        QVERIFY(AppHarness::waitForEventLoopPass());
        QVERIFY(!window->isVisible());
        window->showNormal();
    }
    QVERIFY(!QCoreApplication::closingDown());
}

void ApplicationTest::bringWindowToFront()
{
    MainWindow *window = m_app->mainWindow;
    window->hide();
    QVERIFY(QMetaObject::invokeMethod(m_app, "bringWindowToFront"));
    QVERIFY(window->isVisible());
    QVERIFY(!window->isMinimized());
}

void ApplicationTest::summonedReadyToType_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("windowBefore");
    QTest::addRow("tray click, hidden") << "tray"
                                        << "hidden";
    QTest::addRow("second start, hidden") << "second start"
                                          << "hidden";
    QTest::addRow("second start, shown") << "second start"
                                         << "shown";
}

void ApplicationTest::summonedReadyToType()
{
    QFETCH(QString, how);
    QFETCH(QString, windowBefore);
    MainWindow *window = m_app->mainWindow;
    FilterLineEdit *lineEdit = window->lineEdit();
    RunItemListWidget *grid = gridOf(categoryNamed("Tools"));
    QVERIFY(grid);
    lineEdit->setText("old");
    const auto clearFilter = qScopeGuard([lineEdit]() { lineEdit->clear(); });
    // The user last worked in a grid.
    grid->setFocus();
    QCOMPARE(window->focusWidget(), grid);
    if (windowBefore == "hidden") {
        window->close();
        QTRY_VERIFY(!window->isVisible());
    }

    if (how == "tray")
        emit m_app->trayIcon->activated(QSystemTrayIcon::Trigger);
    else
        QVERIFY(sendToOwnChannel(QStringLiteral("show")));

    // Whether the window manager lets a request without a user's input take the focus is its own
    // decision (the end-to-end tests summon with real input); the window's focus is the filter field.
    // A second start's message arrives through the event loop.
    QTRY_COMPARE(window->focusWidget(), lineEdit);
    QVERIFY(window->isVisible());
    QVERIFY(!window->isMinimized());
    QCOMPARE(lineEdit->selectedText(), "old");
    // What is typed next replaces the last filter.
    QTest::keyClicks(lineEdit, "Be");
    QCOMPARE(lineEdit->text(), "Be");
}

void ApplicationTest::saveSettings()
{
    Category *tools = categoryNamed("Tools");
    Category *source = categoryNamed("Source");
    QVERIFY(tools && source);
    tree()->setExpanded(model()->indexOfCategory(source->id()), false);
    m_app->mainWindow->resize(333, 444);
    QFile::remove("config.ini");

    QVERIFY(QMetaObject::invokeMethod(m_app, "saveSettings"));

    QSettings settings("config.ini", QSettings::IniFormat);
    QCOMPARE(settings.value("geometry").toByteArray(), m_app->mainWindow->saveGeometry());
    const int size = settings.beginReadArray("categories");
    QCOMPARE(size, model()->rowCount());
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        const Category *category = model()->categories().at(i);
        QCOMPARE(settings.value("id").toInt(), category->id());
        QCOMPARE(settings.value("isExpanded").toBool(),
                 tree()->isExpanded(model()->indexOfCategory(category->id())));
    }
    settings.endArray();
    // The text form: the array as a group with its size and keys numbered from 1.
    QFile file("config.ini");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("[categories]"));
    QVERIFY(text.contains("size=" + QByteArray::number(size)));
    QVERIFY(text.contains("1\\id=" + QByteArray::number(model()->categories().first()->id())));
    const int sourceEntry = int(model()->categories().indexOf(source)) + 1;
    QVERIFY(text.contains(QByteArray::number(sourceEntry) + "\\isExpanded=false"));

    // A category deleted since: the next save has one entry fewer.
    Category *gone = makeCategory("Gone soon");
    QVERIFY(gone);
    QVERIFY(QMetaObject::invokeMethod(m_app, "saveSettings"));
    QCOMPARE(QSettings("config.ini", QSettings::IniFormat).beginReadArray("categories"), size + 1);
    emit tree()->deleteCategoryRequested(model()->indexOfCategory(gone->id()));
    QVERIFY(QMetaObject::invokeMethod(m_app, "saveSettings"));
    QSettings shrunk("config.ini", QSettings::IniFormat);
    QCOMPARE(shrunk.beginReadArray("categories"), size);
    for (int i = 0; i < size; ++i) {
        shrunk.setArrayIndex(i);
        QCOMPARE(shrunk.value("id").toInt(), model()->categories().at(i)->id());
    }
}

void ApplicationTest::saveSettingsWhileFiltering()
{
    Category *tools = categoryNamed("Tools");
    Category *source = categoryNamed("Source");
    QVERIFY(tools && source);
    const QModelIndex toolsIndex = model()->indexOfCategory(tools->id());
    const QModelIndex sourceIndex = model()->indexOfCategory(source->id());
    tree()->setExpanded(toolsIndex, true);
    tree()->setExpanded(sourceIndex, false);
    auto savedState = [](int id) {
        QSettings settings("config.ini", QSettings::IniFormat);
        const int size = settings.beginReadArray("categories");
        for (int i = 0; i < size; ++i) {
            settings.setArrayIndex(i);
            if (settings.value("id").toInt() == id)
                return settings.value("isExpanded").toString();
        }
        return QString("missing");
    };

    // Only Source holds a match ("three"): the filter shows it open and hides Tools.
    m_app->mainWindow->lineEdit()->setText("thr");
    QVERIFY(tree()->isExpanded(sourceIndex));
    QVERIFY(tree()->isRowHidden(toolsIndex.row(), QModelIndex()));
    QVERIFY(QMetaObject::invokeMethod(m_app, "saveSettings"));
    // Stored as the user left them, not as the filter shows them.
    QCOMPARE(savedState(source->id()), "false");
    QCOMPARE(savedState(tools->id()), "true");

    m_app->mainWindow->lineEdit()->clear();
    QVERIFY(!tree()->isExpanded(sourceIndex));
    QVERIFY(!tree()->isRowHidden(toolsIndex.row(), QModelIndex()));
    tree()->setExpanded(sourceIndex, true);
}

void ApplicationTest::commitDataRequestSavesSettings()
{
    // The session manager's request to save: Qt's application object owns the session manager.
    auto *sessionManager = qApp->findChild<QSessionManager *>();
    QVERIFY(sessionManager);
    QFile::remove("config.ini");
    emit qApp->commitDataRequest(*sessionManager);
    QVERIFY(QFile::exists("config.ini"));
    QCOMPARE(QSettings("config.ini", QSettings::IniFormat).beginReadArray("categories"), model()->rowCount());
}

void ApplicationTest::restoreSettings()
{
    Category *tools = categoryNamed("Tools");
    Category *source = categoryNamed("Source");
    Category *target = categoryNamed("Target");
    QVERIFY(tools && source && target);
    const QModelIndex toolsIndex = model()->indexOfCategory(tools->id());
    const QModelIndex sourceIndex = model()->indexOfCategory(source->id());
    const QModelIndex targetIndex = model()->indexOfCategory(target->id());
    tree()->setExpanded(toolsIndex, true);
    tree()->setExpanded(sourceIndex, false);
    tree()->setExpanded(targetIndex, true);

    // A geometry of another size, an entry for a category that no longer exists and none for "Target".
    MainWindow other;
    other.resize(321, 234);
    {
        QFile::remove("config.ini");
        QSettings settings("config.ini", QSettings::IniFormat);
        settings.setValue("geometry", other.saveGeometry());
        settings.beginWriteArray("categories", 3);
        const QList<QPair<int, bool>> entries = {{tools->id(), false}, {4711, true}, {source->id(), true}};
        for (int i = 0; i < entries.size(); ++i) {
            settings.setArrayIndex(i);
            settings.setValue("id", entries.at(i).first);
            settings.setValue("isExpanded", entries.at(i).second);
        }
        settings.endArray();
    }

    const int rowsBefore = model()->rowCount();
    m_app->restoreSettings();

    QCOMPARE(model()->rowCount(), rowsBefore);
    QVERIFY(!tree()->isExpanded(toolsIndex));
    QVERIFY(tree()->isExpanded(sourceIndex));
    QVERIFY(tree()->isExpanded(targetIndex)); // no entry: left as it was
    QTRY_COMPARE(m_app->mainWindow->size(), QSize(321, 234));

    // A missing file changes nothing.
    QFile::remove("config.ini");
    m_app->restoreSettings();
    QVERIFY(!tree()->isExpanded(toolsIndex));
    QVERIFY(tree()->isExpanded(sourceIndex));
    QCOMPARE(m_app->mainWindow->size(), QSize(321, 234));
}

// "Show names" switches every grid, open or made later, to cells with names, and comes back from
// config.ini; a file without the key leaves the icon-only grid.
void ApplicationTest::showNamesToggle()
{
    Category *tools = categoryNamed("Tools");
    QVERIFY(tools);
    tree()->setExpanded(model()->indexOfCategory(tools->id()), true);
    RunItemListWidget *grid = gridOf(tools);
    QVERIFY(grid);
    QCOMPARE(grid->gridSize(), QSize(36, 36));
    auto *action = m_app->mainWindow->findChild<QAction *>("showNamesAction");
    QVERIFY(action && action->isCheckable() && !action->isChecked());
    // After the two actions of the tool bar.
    const QList<QAction *> bar = m_app->mainWindow->findChild<QToolBar *>("toolBar")->actions();
    QVERIFY(bar.indexOf(action) > bar.indexOf(m_app->mainWindow->findChild<QAction *>("quitAction")));

    action->trigger();
    QVERIFY(tree()->grids()->namesShown());
    QCOMPARE(grid->gridSize(), GridCell::withNames(grid->fontMetrics()));
    QTRY_COMPARE(grid->height(), grid->sizeHint().height());
    QTRY_COMPARE(tree()->visualRect(model()->index(0, 0, model()->indexOfCategory(tools->id()))).height(),
                 grid->height());
    Category *later = makeCategory("Made with names");
    QVERIFY(later);
    // Made while names are shown (the row may be out of sight, so the grid is asked for).
    const int laterRow = model()->indexOfCategory(later->id()).row();
    QVERIFY(tree()->grids()->gridAt(laterRow) && tree()->grids()->gridAt(laterRow)->namesShown());

    QFile::remove("config.ini");
    QVERIFY(QMetaObject::invokeMethod(m_app, "saveSettings"));
    QCOMPARE(QSettings("config.ini", QSettings::IniFormat).value("showNames").toString(), "true");
    action->trigger();
    QVERIFY(!tree()->grids()->namesShown());
    QCOMPARE(grid->gridSize(), QSize(36, 36));
    m_app->restoreSettings();
    QVERIFY(action->isChecked() && grid->namesShown());

    QFile::remove("config.ini");
    QSettings("config.ini", QSettings::IniFormat).setValue("geometry", m_app->mainWindow->saveGeometry());
    m_app->restoreSettings();
    QVERIFY(!action->isChecked() && !grid->namesShown());
    QVERIFY(tree()->grids()->gridAt(laterRow) && !tree()->grids()->gridAt(laterRow)->namesShown());
    emit tree()->deleteCategoryRequested(model()->indexOfCategory(later->id()));
}

// A settings file that is no settings file is treated as missing: a FIFO would block the program for
// ever, a huge file or a huge array size would keep it busy.
void ApplicationTest::hostileSettingsFiles()
{
    Category *tools = categoryNamed("Tools");
    QVERIFY(tools);
    const QModelIndex toolsIndex = model()->indexOfCategory(tools->id());
    tree()->setExpanded(toolsIndex, false);
    const QSize size = m_app->mainWindow->size();

    QFile::remove("config.ini");
    QCOMPARE(::mkfifo("config.ini", 0600), 0);
    m_app->restoreSettings(); // returns: nothing opened the pipe
    QCOMPARE(m_app->mainWindow->size(), size);
    // Saving puts a settings file in the pipe's place.
    QVERIFY(QMetaObject::invokeMethod(m_app, "saveSettings"));
    QVERIFY(QFileInfo("config.ini").isFile());
    QCOMPARE(QSettings("config.ini", QSettings::IniFormat).beginReadArray("categories"), model()->rowCount());

    // An array that claims more entries than there are categories is read no further than that: the
    // entry just past the number of categories would expand "Tools".
    QFile::remove("config.ini");
    {
        const int rows = model()->rowCount();
        QSettings settings("config.ini", QSettings::IniFormat);
        settings.beginWriteArray("categories", rows + 1);
        for (int i = 0; i < rows; ++i) {
            settings.setArrayIndex(i);
            settings.setValue("id", 100000 + i);
            settings.setValue("isExpanded", true);
        }
        settings.setArrayIndex(rows);
        settings.setValue("id", tools->id());
        settings.setValue("isExpanded", true);
        settings.endArray();
        settings.beginGroup("categories");
        settings.setValue("size", 2147483647);
        settings.endGroup();
    }
    m_app->restoreSettings();
    QVERIFY(!tree()->isExpanded(toolsIndex));

    // A file over 1 MiB is not read at all.
    QFile::remove("config.ini");
    {
        QSettings settings("config.ini", QSettings::IniFormat);
        settings.beginWriteArray("categories", 1);
        settings.setArrayIndex(0);
        settings.setValue("id", tools->id());
        settings.setValue("isExpanded", true);
        settings.endArray();
    }
    QFile file("config.ini");
    QVERIFY(file.open(QIODevice::Append));
    QVERIFY(file.write(QByteArray(1024 * 1024, '\n')) > 0);
    file.close();
    m_app->restoreSettings();
    QVERIFY(!tree()->isExpanded(toolsIndex));
    QFile::remove("config.ini");
}

// A catalogue file written by the running program and read back into it: the imported categories
// appear in the window at once, after the ones there, with the same items and icons.
void ApplicationTest::exportAndImportThroughTheWindow()
{
    QVERIFY(m_app->dataManager->isWritable());
    QCOMPARE(m_app->mainWindow->notice(), QString());
    const QList<Category *> before = model()->categories();
    QTemporaryDir folder;
    const QString file = folder.filePath("catalogue.json");
    QString error;
    QVERIFY2(m_app->exportCatalogueFile(file, &error), qPrintable(error));
    QVERIFY(m_app->mainWindow->statusBar()->currentMessage().contains(file));

    QVERIFY2(m_app->importCatalogueFile(file, &error), qPrintable(error));
    QCOMPARE(model()->rowCount(), 2 * before.size());
    QVERIFY(m_app->mainWindow->statusBar()->currentMessage().contains("imported"));
    for (int i = 0; i < before.size(); ++i) {
        const Category *original = before.at(i);
        const Category *copy = model()->categories().at(before.size() + i);
        QVERIFY(copy->id() > original->id());
        QCOMPARE(copy->name(), original->name());
        QCOMPARE(copy->runItems().size(), original->runItems().size());
        for (int j = 0; j < copy->runItems().size(); ++j) {
            QCOMPARE(copy->runItems().at(j)->name(), original->runItems().at(j)->name());
            QCOMPARE(copy->runItems().at(j)->icon().toImage(), original->runItems().at(j)->icon().toImage());
        }
        const QModelIndex index = model()->indexOfCategory(copy->id());
        QVERIFY(tree()->isExpanded(index));
        // Grids are made where they can be seen: the row is brought into view first.
        tree()->scrollTo(model()->index(0, 0, index));
        QTRY_VERIFY(qobject_cast<RunItemListWidget *>(tree()->indexWidget(model()->index(0, 0, index))));
    }
    QCOMPARE(model()->categories().mid(0, before.size()), before);

    // A file that cannot be imported says why in the window and adds nothing.
    QVERIFY(!m_app->importCatalogueFile(folder.filePath("missing.json"), &error));
    QVERIFY(error.contains("does not exist"));
    QCOMPARE(m_app->mainWindow->statusBar()->currentMessage(), error);
    QCOMPARE(model()->rowCount(), 2 * before.size());

    // The copies go again, so that the later checks see the catalogue they expect.
    for (int i = 0; i < before.size(); ++i)
        emit tree()->deleteCategoryRequested(model()->index(before.size(), 0));
    QCOMPARE(model()->categories(), before);
}

void ApplicationTest::longNamesAreBoundedOnScreen()
{
    Category *category = makeCategory("Long");
    QVERIFY(category);
    const QString huge = QString(2 * 1024 * 1024, 'L');
    category->setName(huge);
    m_app->dataManager->updateCategory(category);
    const QModelIndex index = model()->indexOfCategory(category->id());
    QCOMPARE(model()->data(index).toString().size(), FieldLengths::Name);
    QVERIFY(tree()->visualRect(index).isValid());

    // The rename dialog offers the name shortened; left as it is, the stored name stays whole.
    InputSeen seen;
    {
        const auto answerer = answerInput(FieldLengths::elided(huge, FieldLengths::Name), &seen);
        emit tree()->renameCategoryRequested(index);
        QCOMPARE(answerer->count(), 1);
    }
    QCOMPARE(seen.initialText, FieldLengths::elided(huge, FieldLengths::Name));
    QCOMPARE(category->name(), huge);
    QCOMPARE(row(QString("SELECT length(name) FROM Category WHERE cat_id = %1").arg(category->id())),
             QVariantList({huge.size()}));
    emit tree()->deleteCategoryRequested(index);
}

void ApplicationTest::styleSheet_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<QString>("expected");
    QTest::addRow("plain") << QByteArray("QTreeView { color: red; }") << "QTreeView { color: red; }";
    QTest::addRow("bytes above 127 are Latin-1")
        << QByteArray("/* caf\xe9 \xff */ QLineEdit { color: blue; }")
        << QString::fromUtf8("/* caf\u00e9 \u00ff */ QLineEdit { color: blue; }");
    QTest::addRow("UTF-8 bytes are not decoded")
        << QByteArray("/* \xc3\xa9 */") << QString::fromUtf8("/* \u00c3\u00a9 */");
    QTest::addRow("ends at the first zero byte")
        << QByteArray("QMainWindow { color: green; }\0QTreeView { color: red; }\0x", 57)
        << "QMainWindow { color: green; }";
    QTest::addRow("empty file") << QByteArray("") << "";
    QTest::addRow("no file keeps the sheet") << QByteArray() << "kept";
    QTest::addRow("a file over 1 MiB keeps the sheet") << QByteArray(1024 * 1024 + 1, ' ') << "kept";
}

void ApplicationTest::styleSheet()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    m_app->mainWindow->setStyleSheet("kept");
    QFile::remove("style.qss");
    if (!content.isNull()) {
        QFile file("style.qss");
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }
    m_app->applyStyleSheet();
    QCOMPARE(m_app->mainWindow->styleSheet(), expected);
    m_app->mainWindow->setStyleSheet(QString());
    QFile::remove("style.qss");
}

// Nothing writes to the pipe: opening it for reading would wait for a writer for ever.
void ApplicationTest::styleSheetThatIsAPipe()
{
    m_app->mainWindow->setStyleSheet("kept");
    QFile::remove("style.qss");
    QCOMPARE(::mkfifo("style.qss", 0600), 0);
    m_app->applyStyleSheet();
    QCOMPARE(m_app->mainWindow->styleSheet(), QString("kept"));
    m_app->mainWindow->setStyleSheet(QString());
    QFile::remove("style.qss");
}

void ApplicationTest::quitSequence()
{
    QPointer<MainWindow> window = m_app->mainWindow;
    // The window as the checks leave it, kept beside the other end-to-end tests' pictures.
    QVERIFY(AppHarness::saveArtefact(window, "application", "final.png"));
    // The category deleted earlier left free pages; quitting compacts the file.
    QVERIFY(number("PRAGMA freelist_count") > 0);
    QFile::remove("config.ini");
    auto *action = window->findChild<QAction *>("quitAction");
    QVERIFY(action);

    m_quitRequested = true;
    m_windowAtQuit = window;
    action->trigger();

    QVERIFY(QFile::exists("config.ini"));
    QCOMPARE(QSettings("config.ini", QSettings::IniFormat).beginReadArray("categories"), model()->rowCount());
    QCOMPARE(number("PRAGMA freelist_count"), 0);
    QVERIFY(window);               // deleted only with the controller, after the event loop
    QVERIFY(!window->isVisible()); // closed, which hides it
}

int main(int argc, char **argv)
{
    const AppHarness::WorkFolder work;
    if (!work.isCurrent())
        return 1;
    AppHarness::ProgramRun run;
    bool windowDeleted = false;
    {
        ApplicationTest test;
        run = AppHarness::runWithChecks(
            argc, argv,
            [&test, argc, argv](MainWindow *window) {
                const QPointer<MainWindow> guard(window);
                const int result = QTest::qExec(&test, argc, argv);
                if (!test.quitRequested()) // a partial run: end the program the regular way
                    AppHarness::quitLater(guard);
                return result;
            },
            [&test](Application &application) { test.setApplication(&application); });
        windowDeleted = test.windowAtQuit().isNull();
    }
    return AppHarness::outcome(run, {{windowDeleted, "the main window outlived the event loop"}},
                               "after the event loop: exit code 0, main window deleted");
}

#include "tst_application.moc"
