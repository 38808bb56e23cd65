// SPDX-License-Identifier: GPL-3.0-or-later
// What the user is told about failed starts, and where: the real main window and its status bar, fed by
// the launch monitor as the program feeds it. The tray's own messages are checked in the running
// program under a real X server (tests/e2e/qt/tst_launching.cpp); here there is no tray.
#include "launch/LaunchMonitor.h"
#include "store/RunItem.h"
#include "widgets/LaunchFeedback.h"
#include "widgets/MainWindow.h"

#include <QLabel>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// Tests what a failed start tells the user and where it shows up. One half checks the wording that
// LaunchFeedback::message builds for each Launch::Failure and code. The other half reports
// failures through the static LaunchMonitor::report, just as the program does, and then reads the
// result from a real MainWindow: its status bar, a QLabel named "launchFeedback", and
// LaunchFeedback::statusMessage. init builds a new window and a new LaunchFeedback with no tray
// for every test. cleanup checks that destroying the window also destroys that LaunchFeedback.
class TestLaunchFeedback : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void messages_data();
    void messages();
    void everyFailureHasWords();
    void statusBarWhileTheWindowIsActive();
    void messageOutlastsHoveredNames();
    void statusBarWhenThereIsNoTray();
    void showingTheWindowLooksAtFilesAgain();

private:
    QLabel *label() const { return m_window->statusBar()->findChild<QLabel *>("launchFeedback"); }

    std::unique_ptr<MainWindow> m_window;
    QPointer<LaunchFeedback> m_feedback;
};

void TestLaunchFeedback::init()
{
    m_window = std::make_unique<MainWindow>();
    // The null second argument means no tray, so the window is the only place feedback can go.
    m_feedback = new LaunchFeedback(m_window.get(), nullptr);
}

void TestLaunchFeedback::cleanup()
{
    m_window.reset();
    // The QPointer only becomes null if the LaunchFeedback was destroyed along with the window; a
    // leftover one would still react to the next test's reports.
    QVERIFY(m_feedback.isNull());
}

void TestLaunchFeedback::messages_data()
{
    QTest::addColumn<Launch::Failure>("failure");
    // The meaning of the code depends on the failure. For EndedAtOnce, 2 gives "exit status 2" and
    // -11 gives "signal 11", so the sign picks the wording. For SystemError it goes through
    // qt_error_string. Where the expected text has no number, the value given is not shown.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    QTest::addRow("file missing") << Launch::Failure::FileMissing << 0
                                  << "“Notes” could not be started: its file or folder no longer exists.";
    QTest::addRow("working folder missing")
        << Launch::Failure::WorkingFolderMissing << 0
        << "“Notes” could not be started: its working folder does not exist.";
    QTest::addRow("permission") << Launch::Failure::PermissionDenied << 13
                                << "“Notes” could not be started: you do not have permission to open it.";
    QTest::addRow("not a program")
        << Launch::Failure::NotRunnable << 8
        << "“Notes” could not be started: the system cannot run this file as a program.";
    QTest::addRow("no application")
        << Launch::Failure::NoApplication << 3
        << "“Notes” could not be opened: no application is set up to open this kind of file.";
    QTest::addRow("no terminal")
        << Launch::Failure::NoTerminal << 0
        << "“Notes” was started without a window: it needs a terminal, and no terminal emulator was found.";
    QTest::addRow("exit status") << Launch::Failure::EndedAtOnce << 2
                                 << "“Notes” ended with an error right after it started (exit status 2).";
    QTest::addRow("signal") << Launch::Failure::EndedAtOnce << -11
                            << "“Notes” crashed right after it started (signal 11).";
    QTest::addRow("system") << Launch::Failure::SystemError << 11
                            << "“Notes” could not be started: the system refused to start it (" +
                                   qt_error_string(11) + ").";
}

void TestLaunchFeedback::messages()
{
    QFETCH(Launch::Failure, failure);
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(LaunchFeedback::message("Notes", failure, code), text);
}

void TestLaunchFeedback::everyFailureHasWords()
{
    const QMetaEnum failures = QMetaEnum::fromType<Launch::Failure>();
    // Walking the enum's keys means any new Launch::Failure value without a message makes this
    // test fail, and the failing key's name is the failure text.
    for (int i = 0; i < failures.keyCount(); ++i) {
        const auto failure = Launch::Failure(failures.value(i));
        // The code 1 is arbitrary; the test only needs the item's quoted name and a closing full
        // stop.
        const QString text = LaunchFeedback::message("Some Item", failure, 1);
        if (failure == Launch::Failure::None) {
            QVERIFY(text.isEmpty());
            continue;
        }
        QVERIFY2(text.contains("“Some Item”") && text.endsWith('.'), failures.key(i));
    }
}

void TestLaunchFeedback::statusBarWhileTheWindowIsActive()
{
    m_window->show();
    m_window->activateWindow();
    // This test needs an active window, not just an exposed one.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    LaunchMonitor::report("Notes", Launch::Failure::FileMissing);
    const QString text = LaunchFeedback::message("Notes", Launch::Failure::FileMissing, 0);
    // One report reaches the status bar's temporary message, the permanent label and
    // statusMessage, and all three hold the same text.
    QCOMPARE(m_window->statusBar()->currentMessage(), text);
    QVERIFY(label());
    QCOMPARE(m_feedback->statusMessage(), text);
}

void TestLaunchFeedback::messageOutlastsHoveredNames()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    LaunchMonitor::report("Notes", Launch::Failure::NoApplication, 3);
    const QString text = LaunchFeedback::message("Notes", Launch::Failure::NoApplication, 3);

    // The pointer moves over another icon, then off it: the status bar shows its name, then clears it.
    QStatusTipEvent hover("Calculator");
    QApplication::sendEvent(m_window.get(), &hover);
    QCOMPARE(m_window->statusBar()->currentMessage(), "Calculator");
    // An empty status tip clears the status bar's temporary message, so the launch message can
    // only survive in the label.
    QStatusTipEvent away{QString()};
    QApplication::sendEvent(m_window.get(), &away);
    QCOMPARE(m_window->statusBar()->currentMessage(), QString());
    // The message is still there to read.
    QVERIFY(label() && label()->isVisible());
    QCOMPARE(label()->text(), text);
}

void TestLaunchFeedback::statusBarWhenThereIsNoTray()
{
    // Without a tray to speak through, even a hidden window keeps the message for when it is shown.
    QSystemTrayIcon tray;
    tray.show();
    // This test only holds where no system tray is available; on a desktop with a tray it fails
    // here on purpose, before reporting anything.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    // Replaces the tray-less feedback from init with one that is given the tray, so that
    // m_feedback is the one being checked.
    delete m_feedback;
    m_feedback = new LaunchFeedback(m_window.get(), &tray);
    // The window was never shown, so this checks that the message is kept while the window stays
    // hidden.
    QVERIFY(!m_window->isVisible());
    LaunchMonitor::report("Notes", Launch::Failure::PermissionDenied, 13);
    QCOMPARE(m_feedback->statusMessage(),
             LaunchFeedback::message("Notes", Launch::Failure::PermissionDenied, 13));
}

void TestLaunchFeedback::showingTheWindowLooksAtFilesAgain()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("notes.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    RunItem item;
    item.setFilePath(path);
    // isFileMissing keeps what it last found. Deleting the file alone does not change the answer.
    QVERIFY(!item.isFileMissing());
    QVERIFY(QFile::remove(path));
    QVERIFY(!item.isFileMissing());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The item is never put into the window, yet showing the window makes it look at the disk
    // again and see that the file is gone.
    QVERIFY(item.isFileMissing());
}

QTEST_MAIN(TestLaunchFeedback)
#include "tst_launchfeedback.moc"
