// SPDX-License-Identifier: GPL-3.0-or-later
// Starting items inside the real program, and what the user is told when a start fails: main() hands
// over to runInstanceProgram with a catalogue prepared beforehand, and the checks run from the program's
// event loop once the window is shown, with real mouse events on the real grid under a real X server
// with a tray host and a window manager (CTest runs it that way). The desktop's opener is a recording
// stand-in on PATH, as it would be found on a real desktop.
//
// The functions share one program run and run in order; the last one quits through the window's Quit
// action.

#include "../../support/FixtureFile.h"
#include "AppHarness.h"
#include "launch/LaunchMonitor.h"
#include "models/RunItemRoles.h"
#include "store/Category.h"
#include "store/DataManager.h"
#include "store/RunItem.h"
#include "widgets/FilterLineEdit.h"
#include "widgets/IconBoxTreeWidget.h"
#include "widgets/MainWindow.h"
#include "widgets/RunItemListWidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolTip>

namespace {

QString g_work;

QString workFile(const QString &name)
{
    return g_work + '/' + name;
}

// The items of the one category, in this order.
struct Prepared
{
    const char *name;
    const char *file;
};
const Prepared kItems[] = {
    {"Gone", "gone.txt"},    // deleted once the program shows it
    {"Paper", "paper.txt"},  // a document no application is set up for
    {"Broken", "broken.sh"}, // a script whose interpreter is missing
    {"Fine", "fine.sh"},     // starts and ends well
    {"Late", "late.sh"},     // ends with an error a moment after its start
    {"Web", nullptr},        // a web address
};

// Files, the opener stand-in and the catalogue, made before the program starts.
bool prepare(int argc, char **argv)
{
    const QByteArray opener = "#!/bin/sh\n"
                              "printf '%s\\n' \"$@\" >> '" +
                              QFile::encodeName(workFile("opened.txt")) +
                              "'\n"
                              // xdg-open's code for "no application is set up" for the document.
                              "case \"$1\" in *paper.txt) exit 3 ;; esac\n"
                              "exit 0\n";
    if (!QDir().mkpath(workFile("bin")) || !writeFile(workFile("bin/xdg-open"), opener, true) ||
        !writeFile(workFile("gone.txt"), "soon gone\n", false) ||
        !writeFile(workFile("paper.txt"), "paper\n", false) ||
        !writeFile(workFile("broken.sh"), "#!/nonexistent/interpreter\n", true) ||
        !writeFile(workFile("fine.sh"), "#!/bin/sh\nexit 0\n", true) ||
        !writeFile(workFile("late.sh"), "#!/bin/sh\nsleep 1\nexit 4\n", true))
        return false;
    qputenv("PATH", QFile::encodeName(workFile("bin")) + ':' + qgetenv("PATH"));

    // The store needs an application object for its database driver; this one goes before the
    // program makes its own.
    QCoreApplication preparation(argc, argv);
    DataManager store;
    Category *category = store.addCategory(0, "Tools");
    if (!category)
        return false;
    bool stored = true;
    int position = 0;
    for (const Prepared &prepared : kItems) {
        RunItem item;
        item.setCategoryId(category->id());
        item.setPosition(position++);
        item.setName(QString::fromUtf8(prepared.name));
        item.setFilePath(prepared.file ? workFile(QString::fromUtf8(prepared.file))
                                       : QString("https://example.org/a b"));
        stored = stored && store.addRunItem(&item);
    }
    delete category;
    return stored;
}

} // namespace

class LaunchingTest : public QObject
{
    Q_OBJECT

public:
    explicit LaunchingTest(MainWindow *window) : m_window(window) {}

private slots:
    void initTestCase();
    void missingFileIsDimmedAndTold();
    void documentWithoutApplication();
    void programThatCannotRun();
    void enterInTheFilterTellsToo();
    void goodStartsTellNothing();
    void webAddressOpens();
    void toolTipsNameTheItem();
    void trayTellsWhileTheWindowIsHidden();
    void quit();

private:
    QModelIndex indexOf(const QString &name) const;
    // Starts an item as the user does: a double click on its icon.
    void doubleClick(const QString &name);
    QString statusText() const;
    void clearStatus();
    // Real keys and pointer moves from the X server.
    void runXdotool(const QStringList &xdotoolArguments);
    QStringList opened() const;

    QPointer<MainWindow> m_window;
    RunItemListWidget *m_grid = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
};

QModelIndex LaunchingTest::indexOf(const QString &name) const
{
    QAbstractItemModel *model = m_grid->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == name)
            return model->index(row, 0);
    }
    return {};
}

void LaunchingTest::doubleClick(const QString &name)
{
    const QModelIndex index = indexOf(name);
    QVERIFY(index.isValid());
    const QPoint centre = m_grid->viewport()->mapToGlobal(m_grid->visualRect(index).center());
    QSignalSpy activated(m_grid, &QAbstractItemView::activated);
    // Real pointer events from the X server (XTEST), delivered while the event loop runs.
    QProcess xdotool;
    xdotool.start("xdotool", {"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y()),
                              "click", "--repeat", "2", "--delay", "80", "1"});
    QVERIFY(xdotool.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(xdotool.state() == QProcess::NotRunning, 10000);
    QCOMPARE(xdotool.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(activated.size(), 1, 5000);
}

QString LaunchingTest::statusText() const
{
    const auto *label = m_window->statusBar()->findChild<QLabel *>("launchFeedback");
    return label ? label->text() : QString();
}

void LaunchingTest::clearStatus()
{
    if (auto *label = m_window->statusBar()->findChild<QLabel *>("launchFeedback"))
        label->clear();
    m_window->statusBar()->clearMessage();
}

void LaunchingTest::runXdotool(const QStringList &xdotoolArguments)
{
    QProcess xdotool;
    xdotool.start("xdotool", xdotoolArguments);
    QVERIFY(xdotool.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(xdotool.state() == QProcess::NotRunning, 10000);
    QCOMPARE(xdotool.exitCode(), 0);
}

QStringList LaunchingTest::opened() const
{
    QFile file(workFile("opened.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

void LaunchingTest::initTestCase()
{
    QVERIFY(m_window);
    m_tray = m_window->findChild<QSystemTrayIcon *>();
    QVERIFY(m_tray && m_tray->isVisible());
    QVERIFY(QSystemTrayIcon::supportsMessages());
    // A new catalogue's category starts closed, and a grid exists only once its category is open.
    m_window->treeWidget()->expandAll();
    QTRY_VERIFY((m_grid = m_window->treeWidget()->findChild<RunItemListWidget *>()));
    QTRY_COMPARE(m_grid->model()->rowCount(), int(std::size(kItems)));
    QTRY_VERIFY(m_grid->isVisible() &&
                m_grid->visualRect(indexOf("Web")).bottom() < m_grid->viewport()->height());
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void LaunchingTest::missingFileIsDimmedAndTold()
{
    const QModelIndex gone = indexOf("Gone");
    QCOMPARE(gone.data(RunItemRoles::FileMissing).toBool(), false);
    QVERIFY(QFile::remove(workFile("gone.txt")));
    doubleClick("Gone");
    const QString told = "“Gone” could not be started: its file or folder no longer exists.";
    QCOMPARE(statusText(), told);
    QCOMPARE(m_window->statusBar()->currentMessage(), told);
    QCOMPARE(gone.data(RunItemRoles::FileMissing).toBool(), true);
    QVERIFY(gone.data(Qt::ToolTipRole).toString().contains("no longer exists"));
    QVERIFY(opened().isEmpty());
}

void LaunchingTest::documentWithoutApplication()
{
    doubleClick("Paper");
    // Told once the opener has given up, a moment after the start; the window never waited for it.
    QTRY_COMPARE_WITH_TIMEOUT(
        statusText(), "“Paper” could not be opened: no application is set up to open this kind of file.",
        10000);
    QCOMPARE(opened(), QStringList{workFile("paper.txt")});
}

void LaunchingTest::programThatCannotRun()
{
    doubleClick("Broken");
    QCOMPARE(statusText(), "“Broken” could not be started: a program it needs (such as its interpreter) is "
                           "missing.");
}

void LaunchingTest::enterInTheFilterTellsToo()
{
    // Type, then Enter: the first match starts the way a double click starts it, and its failure is
    // told the same way.
    clearStatus();
    QSignalSpy activated(m_grid, &QAbstractItemView::activated);
    runXdotool({"key", "--delay", "40", "ctrl+f"});
    QTRY_VERIFY(m_window->lineEdit()->hasFocus());
    runXdotool({"type", "--delay", "40", "Broken"});
    QTRY_COMPARE(m_grid->model()->rowCount(), 1);
    runXdotool({"key", "Return"});
    QTRY_COMPARE_WITH_TIMEOUT(activated.size(), 1, 5000);
    QCOMPARE(statusText(), "“Broken” could not be started: a program it needs (such as its interpreter) is "
                           "missing.");
    // Escape clears the filter, and every item shows again for the checks that follow.
    runXdotool({"key", "Escape"});
    QTRY_COMPARE(m_grid->model()->rowCount(), int(std::size(kItems)));
}

void LaunchingTest::goodStartsTellNothing()
{
    QSignalSpy failed(LaunchMonitor::instance(), &LaunchMonitor::failed);
    QSignalSpy ended(LaunchMonitor::instance(), &LaunchMonitor::processEnded);
    doubleClick("Fine");
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
    QCOMPARE(failed.size(), 0);
}

void LaunchingTest::webAddressOpens()
{
    doubleClick("Web");
    QTRY_COMPARE_WITH_TIMEOUT(opened().size(), 2, 10000);
    QCOMPARE(opened().last(), "https://example.org/a%20b");
}

void LaunchingTest::toolTipsNameTheItem()
{
    const QString tip = indexOf("Fine").data(Qt::ToolTipRole).toString();
    QVERIFY(tip.contains("<b>Fine</b>"));
    QVERIFY(tip.contains(workFile("fine.sh")));
    QCOMPARE(indexOf("Fine").data(Qt::StatusTipRole).toString(), "Fine");
    // Shown where the pointer rests, as the grid shows tooltips.
    const QPoint centre = m_grid->viewport()->mapToGlobal(m_grid->visualRect(indexOf("Fine")).center());
    runXdotool({"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y())});
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
    QCOMPARE(QToolTip::text(), tip);
    QCOMPARE(m_window->statusBar()->currentMessage(), "Fine");
}

void LaunchingTest::trayTellsWhileTheWindowIsHidden()
{
    QSignalSpy failed(LaunchMonitor::instance(), &LaunchMonitor::failed);
    doubleClick("Late");
    // The user closes the window before the program has given up: the tray icon tells them.
    m_window->close();
    QTRY_VERIFY(!m_window->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
    const QString told = "“Late” ended with an error right after it started (exit status 4).";
    QWidget *balloon = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (!widget->isVisible() || qstrcmp(widget->metaObject()->className(), "QBalloonTip") != 0)
                    continue;
                for (const QLabel *label : widget->findChildren<QLabel *>()) {
                    if (label->text() == told)
                        balloon = widget;
                }
            }
            return balloon != nullptr;
        }(),
        5000);
    // Told once, and not in the hidden window as well.
    QCOMPARE(failed.size(), 1);
    QVERIFY(statusText() != told);
    balloon->hide();
}

void LaunchingTest::quit()
{
    auto *action = m_window->findChild<QAction *>("quitAction");
    QVERIFY(action);
    action->trigger();
}

int main(int argc, char **argv)
{
    const AppHarness::WorkFolder work;
    if (!work.isCurrent())
        return 1;
    g_work = work.path();
    if (!prepare(argc, argv)) {
        fprintf(stderr, "FAIL: could not prepare the catalogue\n");
        return 1;
    }
    const AppHarness::ProgramRun run =
        AppHarness::runWithChecks(argc, argv, [argc, argv](MainWindow *window) {
            const QPointer<MainWindow> guard(window);
            LaunchingTest test(window);
            const int result = QTest::qExec(&test, argc, argv);
            if (result != 0) // a partial run: end the program the regular way
                AppHarness::quitLater(guard);
            return result;
        });
    return AppHarness::outcome(run);
}

#include "tst_launching.moc"
