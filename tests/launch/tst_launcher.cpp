// SPDX-License-Identifier: GPL-3.0-or-later
// Starting files, folders and URLs the way the program does it (detached, in a session of their own),
// with real files: recording scripts stand in for programs and for the desktop's opener (xdg-open,
// found on PATH like the real one), and every failure is checked for the reason it gives.
#include "../support/FixtureFile.h"
#include "launch/LaunchMonitor.h"
#include "launch/Launcher.h"
#include "launch/RunItemStart.h"
#include "store/RunItem.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Returns the file's lines with empty ones dropped, or an empty list if the file cannot be opened,
// which callers read as "nothing recorded". The recorder brackets every argument, so an empty
// argument would still show as "[]" and survive the dropping.
QStringList lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// canonicalFilePath resolves links and relative parts, so two spellings of one folder compare
// equal; it returns an empty string for a path that does not exist.
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// Builds a request without a name and hands it to launch; callers test the result as a bool for
// success.
LaunchResult start(const QString &file, const QString &parameters, const QString &directory, bool wait)
{
    LaunchRequest request;
    request.file = file;
    request.parameters = parameters;
    request.directory = directory;
    request.wait = wait;
    return launch(request);
}

} // namespace

// All tests share one process, one temporary folder, the recorder script, a fake xdg-open placed
// first on PATH and HOME pointed into the temporary folder; init clears the records between tests,
// so each test judges only what it started itself.
class TestLauncher : public QObject
{
    Q_OBJECT

public slots:
    // Stands in for the platform's opener where xdg-open is not on PATH.
    void openUrl(const QUrl &url) { m_handled.append(url); }

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void program_data();
    void program();
    void relativeProgramIsNotLookedUpOnPath();
    void programRunsApart();
    void opened_data();
    void opened();
    void urlsGoToTheOpener_data();
    void urlsGoToTheOpener();
    void urlsReachTheUrlHandlerWithoutXdgOpen();
    void failures_data();
    void failures();
    void failuresAfterTheStart_data();
    void failuresAfterTheStart();
    void runItem();
    void runItemReportsFailures();

private:
    // Paths inside the shared temporary folder: recordFile is written by the recorder and probe
    // scripts, openerRecord only by the fake xdg-open.
    QString temp(const QString &name) const { return m_temp.filePath(name); }
    QString recordFile() const { return temp("record.txt"); }
    QString openerRecord() const { return temp("opener.txt"); }
    // Waits for the recorder's file (it is renamed into place whole).
    bool waitFor(const QString &path)
    {
        // Polls for up to 10000 ms while processing events and returns false on timeout, so the
        // QVERIFY around it fails instead of hanging. Because the scripts write a .tmp file and
        // then mv it, an existing file already holds its whole content.
        return QTest::qWaitFor([&] { return QFile::exists(path); }, 10000);
    }
    // The fake opener reads this variable when it exits, and an unset variable gives 0. A started
    // process inherits the environment, so this must be set before launch is called.
    void setOpenerExit(int code) { qputenv("PEXO_TEST_OPENER_EXIT", QByteArray::number(code)); }

    QTemporaryDir m_temp;
    QString m_recorder;
    QString m_home;
    // PATH as it was before the test's bin folder was put in front, so tests that change PATH can
    // put it back.
    QByteArray m_path;
    // URLs that QDesktopServices delivered to openUrl; a non-empty list shows the fallback handler
    // was used instead of xdg-open.
    QList<QUrl> m_handled;
};

void TestLauncher::initTestCase()
{
    QVERIFY(m_temp.isValid());
    // Needed so Launch::Failure can sit in a QVariant, as the data columns and the QSignalSpy on
    // LaunchMonitor::failed require.
    qRegisterMetaType<Launch::Failure>();
    // Writes its working folder and then each argument in brackets, one a line.
    m_recorder = temp("record.sh");
    // The first record line is the working folder and each later line is "[argument]", so
    // program() compares record.mid(1) with its argv column.
    QVERIFY(writeFile(m_recorder,
                      QString("#!/bin/sh\n"
                              "{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > '%1.tmp'\n"
                              "mv '%1.tmp' '%1'\n")
                          .arg(recordFile())
                          .toUtf8(),
                      true));
    QVERIFY(QDir(m_temp.path()).mkpath("work dir"));
    QVERIFY(QDir(m_temp.path()).mkpath("home"));
    QVERIFY(QDir(m_temp.path()).mkpath("bin"));
    // The desktop's opener: records where it ran and what it got, and ends with the code the test
    // chose (xdg-open's codes: 3 no application, 4 failed).
    QVERIFY(writeFile(temp("bin/xdg-open"),
                      QString("#!/bin/sh\n"
                              "{ pwd; printf '%s\\n' \"$@\"; } > '%1.tmp'\n"
                              "mv '%1.tmp' '%1'\n"
                              "exit \"${PEXO_TEST_OPENER_EXIT:-0}\"\n")
                          .arg(openerRecord())
                          .toUtf8(),
                      true));
    m_home = temp("home");
    // With HOME in the temporary folder, "starts in the home folder" can be checked against
    // m_home.
    qputenv("HOME", QFile::encodeName(m_home));
    m_path = qgetenv("PATH");
    // The test's bin comes first, so its xdg-open is found before any installed one.
    qputenv("PATH", QFile::encodeName(temp("bin")) + ':' + m_path);
    // QDesktopServices now sends https URLs to openUrl. urlsReachTheUrlHandlerWithoutXdgOpen needs
    // this route, and urlsGoToTheOpener checks that it stays unused while xdg-open is on PATH.
    QDesktopServices::setUrlHandler("https", this, "openUrl");
}

void TestLauncher::init()
{
    // Processes started by earlier tests have ended, so that each test hears only of its own.
    QTRY_COMPARE_WITH_TIMEOUT(LaunchMonitor::instance()->watchedCount(), 0, 10000);
    QFile::remove(recordFile());
    QFile::remove(openerRecord());
    m_handled.clear();
    setOpenerExit(0);
}

void TestLauncher::cleanupTestCase()
{
    // So that the temporary folder can be removed.
    QFile::setPermissions(temp("locked folder"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Unregistered so QDesktopServices no longer points at this object once the tests end.
    QDesktopServices::unsetUrlHandler("https");
}

void TestLauncher::program_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("directory"); // relative to the temporary folder; empty: the home folder
    QTest::addColumn<bool>("wait");
    // The lines the recorder writes after its working-folder line, one bracketed argument each.
    QTest::addColumn<QStringList>("argv");

    QTest::addRow("no arguments, home folder") << ""
                                               << "" << false << QStringList();
    QTest::addRow("plain words") << "one two"
                                 << "work dir" << false << QStringList{"[one]", "[two]"};
    // Quotes group words into one argument, and a pair of quotes with nothing between them gives
    // no argument at all, so three pieces yield two arguments.
    QTest::addRow("quoted spaces") << "\"two words\" plain \"\""
                                   << "work dir" << false << QStringList{"[two words]", "[plain]"};
    // Inside quotes a doubled quote is a literal quote: """quoted""" is an opening quote, a
    // literal quote, the word, a literal quote and a closing quote, giving ["quoted"]. A lone
    // apostrophe is an ordinary character.
    QTest::addRow("literal quotes") << "\"\"\"quoted\"\"\" it's"
                                    << "" << false << QStringList{"[\"quoted\"]", "[it's]"};
    // The text is split only at spaces and passed on as it is; no shell runs, so the "pwned" file
    // that program() checks for is never created.
    QTest::addRow("shell syntax stays text")
        << "$(touch pwned); echo hi > pwned"
        << "work dir" << false << QStringList{"[$(touch]", "[pwned);]", "[echo]", "[hi]", "[>]", "[pwned]"};
    // With wait set, launch returns only after the program has ended, so program() expects the
    // record at once, without polling.
    QTest::addRow("waited for") << "done"
                                << "work dir" << true << QStringList{"[done]"};
}

void TestLauncher::program()
{
    QFETCH(QString, parameters);
    QFETCH(QString, directory);
    QFETCH(bool, wait);
    QFETCH(QStringList, argv);

    // An empty column becomes a null directory, which the launcher treats as "start in the home
    // folder".
    const QString workingDirectory = directory.isEmpty() ? QString() : temp(directory);
    QVERIFY(start(m_recorder, parameters, workingDirectory, wait));
    if (wait)
        QVERIFY(QFile::exists(recordFile()));
    else
        QVERIFY(waitFor(recordFile()));

    const QStringList record = lines(recordFile());
    QVERIFY(!record.isEmpty());
    // An item without a working folder starts where desktop launchers start it: in the home folder.
    QCOMPARE(canonical(record.first()), canonical(directory.isEmpty() ? m_home : workingDirectory));
    QCOMPARE(record.mid(1), argv);
    // The "shell syntax" row would create this file if a shell had read the parameters.
    QVERIFY(!QFile::exists(temp("work dir/pwned")));
    // A script with an execute bit and a "#!" line runs directly; the opener is not involved.
    QVERIFY(!QFile::exists(openerRecord()));
}

void TestLauncher::relativeProgramIsNotLookedUpOnPath()
{
    // The current folder is switched to the temporary folder so that "record.sh" can resolve only
    // there and not through PATH.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_temp.path()));
    const bool started = bool(start("record.sh", "relative", QString(), true));
    // Restored before the QVERIFY on the next line, because a failing QVERIFY returns at once and
    // would leave later tests running in the temporary folder.
    QDir::setCurrent(previous);
    QVERIFY(started);
    QCOMPARE(lines(recordFile()).mid(1), QStringList{"[relative]"});
}

void TestLauncher::programRunsApart()
{
    // A descriptor of this process that is not closed on exec; the program must not get it.
    const QByteArray marker = QFile::encodeName(temp("marker"));
    QVERIFY(writeFile(temp("marker"), "x", false));
    // A plain ::open without O_CLOEXEC, so the descriptor would survive exec into the child unless
    // the launcher closes it.
    const int leaked = ::open(marker.constData(), O_RDONLY);
    QVERIFY(leaked >= 0);

    // What the program sees of where it runs, taken before it redirects anything itself: its session
    // (field 6 of its stat line) and controlling terminal (field 7), and every descriptor it holds.
    const QString probe = temp("probe.sh");
    QVERIFY(writeFile(probe,
                      QString("#!/bin/sh\n"
                              "stat=$(cat /proc/$$/stat)\n"
                              "fds=''\n"
                              "for fd in /proc/$$/fd/*; do fds=\"$fds ${fd##*/}=$(readlink \"$fd\")\"; done\n"
                              "echo 'this goes nowhere'\n"
                              "echo 'neither does this' >&2\n"
                              "{ echo \"$$\"; echo \"$stat\" | cut -d' ' -f6,7; echo \"$fds\"; } > '%1.tmp'\n"
                              "mv '%1.tmp' '%1'\n")
                          .arg(recordFile())
                          .toUtf8(),
                      true));
    // wait is false, so launch returns while the probe may still run; the probe's record is polled
    // for below.
    const bool started = bool(start(probe, QString(), QString(), false));
    ::close(leaked);
    QVERIFY(started);
    QVERIFY(waitFor(recordFile()));
    const QStringList record = lines(recordFile());
    // Three lines: the probe's pid, "session tty" from its stat line, and its descriptor list.
    QCOMPARE(record.size(), 3);
    // A session of its own, led by the program, without a terminal: quitting Pexo, or closing the
    // terminal Pexo was started from, does not reach it.
    QCOMPARE(record.at(1), record.at(0) + " 0");
    // The probe's session also differs from the test's own session, getsid(0).
    QVERIFY(record.at(0).toLongLong() != qint64(::getsid(0)));
    const QStringList descriptors = record.at(2).split(' ', Qt::SkipEmptyParts);
    // The three standard streams point at /dev/null, which is why the probe's two echo lines print
    // nothing in the test output.
    QVERIFY(descriptors.contains("0=/dev/null"));
    QVERIFY(descriptors.contains("1=/dev/null"));
    QVERIFY(descriptors.contains("2=/dev/null"));
    // Any descriptor whose target ends in "/marker" is the one opened above; the whole list goes
    // into the failure message.
    for (const QString &descriptor : descriptors)
        QVERIFY2(!descriptor.endsWith("/marker"), qPrintable(record.at(2)));
}

void TestLauncher::opened_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("directory");

    QVERIFY(writeFile(temp("letter.txt"), "Dear reader,\n", false));
    // Without an execute bit this script is treated as a document and handed to the opener, so its
    // touch never runs.
    QVERIFY(writeFile(temp("not-executable.sh"), "#!/bin/sh\ntouch pwned\n", false));
    // What every file on a vfat, NTFS or exFAT mount looks like: the execute bit, but no program.
    QVERIFY(writeFile(temp("report.doc"), "Quarterly report\n", true));
    // Executable but without "#!": opened() expects it to go to the opener and not to a shell, so
    // "pwned" must not appear.
    QVERIFY(writeFile(temp("no-shebang.sh"), "touch pwned\n", true));
    // The empty file and the one-byte file are too short to hold "#!", so both take the document
    // path.
    QVERIFY(writeFile(temp("empty-executable"), QByteArray(), true));
    QVERIFY(writeFile(temp("one-byte-executable"), "#", true));

    QTest::addRow("document") << temp("letter.txt") << "";
    QTest::addRow("document, working folder") << temp("letter.txt") << temp("work dir");
    QTest::addRow("folder") << temp("work dir") << "";
    QTest::addRow("script without execute bit") << temp("not-executable.sh") << "";
    QTest::addRow("executable document") << temp("report.doc") << "";
    QTest::addRow("executable script without #!") << temp("no-shebang.sh") << "";
    QTest::addRow("empty executable file") << temp("empty-executable") << "";
    QTest::addRow("executable file of one byte") << temp("one-byte-executable") << "";
}

void TestLauncher::opened()
{
    QFETCH(QString, file);
    QFETCH(QString, directory);
    // The parameters are dropped for anything handed to the opener: the record holds exactly the
    // working folder and the absolute path.
    QVERIFY(start(file, "ignored arguments", directory, true));
    QCOMPARE(lines(openerRecord()),
             (QStringList{directory.isEmpty() ? m_home : directory, QFileInfo(file).absoluteFilePath()}));
    QVERIFY(!QFile::exists(recordFile()));
    // Checked in both the test's current folder and the temporary folder, the two places a stray
    // shell could have run the touch.
    QVERIFY(!QFile::exists(QDir::current().filePath("pwned")));
    QVERIFY(!QFile::exists(temp("pwned")));
}

void TestLauncher::urlsGoToTheOpener_data()
{
    QTest::addColumn<QString>("text");
    // Exactly what xdg-open receives: spaces percent-encoded, a non-ASCII host in its
    // ASCII-compatible form, and a non-ASCII path and query as percent-encoded UTF-8.
    QTest::addColumn<QString>("handed");

    QTest::addRow("web page") << "https://example.org/docs?page=1"
                              << "https://example.org/docs?page=1";
    QTest::addRow("spaces") << "https://example.org/a b/c d.html"
                            << "https://example.org/a%20b/c%20d.html";
    QTest::addRow("non-ASCII") << "https://bücher.example/straße?q=größe"
                               << "https://xn--bcher-kva.example/stra%C3%9Fe?q=gr%C3%B6%C3%9Fe";
    QTest::addRow("mail address") << "mailto:someone@example.org"
                                  << "mailto:someone@example.org";
    QTest::addRow("shell syntax stays text") << "https://example.org/$(touch pwned)"
                                             << "https://example.org/$(touch%20pwned)";
    QVERIFY(writeFile(temp("local file.txt"), "text\n", false));
    // A file URL of a local file reaches the opener as a plain local path, not as a URL.
    QTest::addRow("file URL of a local file")
        << QUrl::fromLocalFile(temp("local file.txt")).toString() << temp("local file.txt");
}

void TestLauncher::urlsGoToTheOpener()
{
    QFETCH(QString, text);
    QFETCH(QString, handed);
    QVERIFY(start(text, QString(), QString(), true));
    QCOMPARE(lines(openerRecord()), (QStringList{m_home, handed}));
    // xdg-open is on PATH, so the QDesktopServices fallback must not have been called.
    QVERIFY(m_handled.isEmpty());
    QVERIFY(!QFile::exists(temp("pwned")));
    QVERIFY(!QFile::exists(m_home + "/pwned"));
}

void TestLauncher::urlsReachTheUrlHandlerWithoutXdgOpen()
{
    // Without xdg-open, the URL goes to whatever the platform offers: here, the URL handler.
    qputenv("PATH", "/nonexistent");
    const bool started = bool(start("https://example.org/a b", QString(), QString(), false));
    // PATH is restored before checking, for the same early-return reason as in
    // relativeProgramIsNotLookedUpOnPath.
    qputenv("PATH", QFile::encodeName(temp("bin")) + ':' + m_path);
    QVERIFY(started);
    // m_handled is read without waiting, so the handler must already have been called by the time
    // launch returned, with the space percent-encoded.
    QCOMPARE(m_handled, QList<QUrl>{QUrl("https://example.org/a%20b")});
    QVERIFY(!QFile::exists(openerRecord()));
}

void TestLauncher::failures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<int>("openerExit");
    QTest::addColumn<Launch::Failure>("failure");
    // Rows marked true depend on file permissions, which the superuser ignores; failures() skips
    // them when running as root.
    QTest::addColumn<bool>("needsPermissions"); // only meaningful for a user whom permissions bind

    QVERIFY(QDir(m_temp.path()).mkpath("locked folder"));
    // The owner keeps only the write bit, so the folder can be neither listed nor entered;
    // cleanupTestCase gives the bits back so the folder can be deleted.
    QVERIFY(QFile::setPermissions(temp("locked folder"), QFile::WriteOwner));
    QVERIFY(writeFile(temp("locked.txt"), "secret\n", false));
    QVERIFY(QFile::setPermissions(temp("locked.txt"), QFile::WriteOwner));
    // Exec fails because the interpreter named after "#!" does not exist, which is reported as a
    // missing part and not as a missing file.
    QVERIFY(writeFile(temp("no-interpreter.sh"), "#!/nonexistent/interpreter\n", true));
    // An executable file of 64 bytes: four header bytes followed by 60 filler bytes, which the
    // system refuses to run.
    QVERIFY(writeFile(temp("bad-elf"),
                      QByteArray("\x7f"
                                 "ELF",
                                 4) +
                          QByteArray(60, 'x'),
                      true));
    QVERIFY(writeFile(temp("document.txt"), "text\n", false));

    QTest::addRow("empty path") << QString() << QString() << 0 << Launch::Failure::NothingToStart << false;
    QTest::addRow("missing file") << temp("gone.sh") << QString() << 0 << Launch::Failure::FileMissing
                                  << false;
    // Neither an unexpanded variable nor a drive-letter path exists on disk, so both are reported
    // as missing files and nothing is started.
    QTest::addRow("unexpanded variables")
        << "%SystemRoot%/notepad.exe" << QString() << 0 << Launch::Failure::FileMissing << false;
    QTest::addRow("Windows path") << "C:\\Windows\\notepad.exe" << QString() << 0
                                  << Launch::Failure::FileMissing << false;
    QTest::addRow("missing working folder")
        << m_recorder << temp("no such dir") << 0 << Launch::Failure::WorkingFolderMissing << false;
    // A working folder that is a regular file counts as missing, just like one that does not
    // exist.
    QTest::addRow("working folder is a file")
        << m_recorder << temp("document.txt") << 0 << Launch::Failure::WorkingFolderMissing << false;
    QTest::addRow("interpreter missing")
        << temp("no-interpreter.sh") << QString() << 0 << Launch::Failure::PartMissing << false;
    QTest::addRow("not a program this system runs")
        << temp("bad-elf") << QString() << 0 << Launch::Failure::NotRunnable << false;
    // With wait set, the opener's exit code becomes the result: 3 gives NoApplication and 4 gives
    // OpenerFailed.
    QTest::addRow("no application for the document")
        << temp("document.txt") << QString() << 3 << Launch::Failure::NoApplication << false;
    QTest::addRow("opener fails") << temp("document.txt") << QString() << 4 << Launch::Failure::OpenerFailed
                                  << false;
    QTest::addRow("folder without read permission")
        << temp("locked folder") << QString() << 0 << Launch::Failure::PermissionDenied << true;
    QTest::addRow("document without read permission")
        << temp("locked.txt") << QString() << 0 << Launch::Failure::PermissionDenied << true;
    QTest::addRow("no application for the URL")
        << "https://example.org" << QString() << 3 << Launch::Failure::NoApplication << false;
}

void TestLauncher::failures()
{
    QFETCH(QString, file);
    QFETCH(QString, directory);
    QFETCH(int, openerExit);
    QFETCH(Launch::Failure, failure);
    QFETCH(bool, needsPermissions);
    if (needsPermissions && ::geteuid() == 0)
        QSKIP("permissions do not bind the superuser: CTest runs these cases as an ordinary user "
              "(tst_launcher_as_user) where one exists, as in CI");
    setOpenerExit(openerExit);
    LaunchRequest request;
    request.file = file;
    request.directory = directory;
    // Waited for, so the failure comes back in the result itself and not later through
    // LaunchMonitor.
    request.wait = true;
    const LaunchResult result = launch(request);
    QCOMPARE(result.failure, failure);
    QVERIFY(!result);
    // In the working-folder rows the program is the recorder, so a missing record shows that the
    // check stopped it before it started.
    QVERIFY(!QFile::exists(recordFile()));
}

void TestLauncher::failuresAfterTheStart_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("openerExit");
    QTest::addColumn<Launch::Failure>("failure"); // None: nothing to report
    // The exit code, or the negated signal number for a crash: "kill -SEGV $$" ends the script
    // with signal 11, reported as -11.
    QTest::addColumn<int>("code");

    QVERIFY(writeFile(temp("exits-127.sh"), "#!/bin/sh\nexit 127\n", true));
    QVERIFY(writeFile(temp("exits-126.sh"), "#!/bin/sh\nexit 126\n", true));
    QVERIFY(writeFile(temp("exits-3.sh"), "#!/bin/sh\nexit 3\n", true));
    QVERIFY(writeFile(temp("crashes.sh"), "#!/bin/sh\nkill -SEGV $$\n", true));
    QVERIFY(writeFile(temp("exits-0.sh"), "#!/bin/sh\nexit 0\n", true));
    // What "#!/usr/bin/env" scripts do when their interpreter is not installed.
    QVERIFY(writeFile(temp("env-missing.sh"), "#!/usr/bin/env pexo-no-such-interpreter\n", true));
    QVERIFY(writeFile(temp("paper.txt"), "text\n", false));

    QTest::addRow("interpreter looked up and missing")
        << temp("env-missing.sh") << 0 << Launch::Failure::PartMissing << 127;
    QTest::addRow("exit 127") << temp("exits-127.sh") << 0 << Launch::Failure::PartMissing << 127;
    QTest::addRow("exit 126") << temp("exits-126.sh") << 0 << Launch::Failure::NotRunnable << 126;
    // Any other non-zero exit of a program, and any crash, count as ending at once; exit 0 is
    // reported as nothing.
    QTest::addRow("exit 3 at once") << temp("exits-3.sh") << 0 << Launch::Failure::EndedAtOnce << 3;
    QTest::addRow("crash at once") << temp("crashes.sh") << 0 << Launch::Failure::EndedAtOnce << -11;
    QTest::addRow("done at once") << temp("exits-0.sh") << 0 << Launch::Failure::None << 0;
    QTest::addRow("opener: no application") << temp("paper.txt") << 3 << Launch::Failure::NoApplication << 3;
    // The opener's exit codes map as 2 to FileMissing, 3 to NoApplication and 4 to OpenerFailed,
    // while 0 reports nothing.
    QTest::addRow("opener: file gone") << temp("paper.txt") << 2 << Launch::Failure::FileMissing << 2;
    QTest::addRow("opener: error") << temp("paper.txt") << 4 << Launch::Failure::OpenerFailed << 4;
    QTest::addRow("opener: done") << temp("paper.txt") << 0 << Launch::Failure::None << 0;
}

void TestLauncher::failuresAfterTheStart()
{
    QFETCH(QString, file);
    QFETCH(int, openerExit);
    QFETCH(Launch::Failure, failure);
    QFETCH(int, code);
    setOpenerExit(openerExit);
    LaunchMonitor *monitor = LaunchMonitor::instance();
    QVERIFY(monitor);
    QSignalSpy failed(monitor, &LaunchMonitor::failed);
    QSignalSpy ended(monitor, &LaunchMonitor::processEnded);

    LaunchRequest request;
    request.file = file;
    request.name = "Item";
    // Started and not waited for: the failure shows only later, through the monitor.
    QVERIFY(launch(request));
    // Nothing can have been reported yet, since the end of the process reaches the monitor only
    // while the event loop runs.
    QVERIFY(failed.isEmpty());
    // QTRY processes events for up to 10 s until the monitor reports the process ended.
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
    // The monitor stops watching a process once its end is reported; init relies on this count
    // returning to 0.
    QCOMPARE(monitor->watchedCount(), 0);
    if (failure == Launch::Failure::None) {
        QVERIFY(failed.isEmpty());
        return;
    }
    QCOMPARE(failed.size(), 1);
    // The failed signal carries the request's name, the failure and the code.
    QCOMPARE(failed.at(0).at(0).toString(), "Item");
    QCOMPARE(failed.at(0).at(1).value<Launch::Failure>(), failure);
    QCOMPARE(failed.at(0).at(2).toInt(), code);
}

void TestLauncher::runItem()
{
    RunItem program;
    program.setName("Recorder");
    program.setFilePath(m_recorder);
    // A RunItem's arguments go through the same splitting as a request's parameters, so the quoted
    // pair becomes one argument.
    program.setArguments("\"first argument\" second");
    program.setWorkingDirectory(temp("work dir"));
    QVERIFY(startRunItem(program));
    QVERIFY(waitFor(recordFile()));
    QCOMPARE(lines(recordFile()).mid(1), (QStringList{"[first argument]", "[second]"}));

    RunItem folder;
    folder.setName("Folder");
    folder.setFilePath(temp("work dir"));
    // A folder item goes to the opener, whose second record line is the folder path.
    QVERIFY(startRunItem(folder));
    QVERIFY(waitFor(openerRecord()));
    QCOMPARE(lines(openerRecord()).mid(1), QStringList{temp("work dir")});

    // Removed so that waitFor waits for the link's own record and not the folder's.
    QFile::remove(openerRecord());
    RunItem link;
    link.setName("Example");
    link.setFilePath("https://example.org/a b");
    // A URL is never reported as a missing file, although no file of that name exists.
    QVERIFY(!link.isFileMissing());
    QVERIFY(startRunItem(link));
    QVERIFY(waitFor(openerRecord()));
    QCOMPARE(lines(openerRecord()).mid(1), QStringList{"https://example.org/a%20b"});
}

void TestLauncher::runItemReportsFailures()
{
    LaunchMonitor *monitor = LaunchMonitor::instance();
    // startRunItem reports failures found before the start through the monitor's failed signal,
    // synchronously, so the count is read without waiting.
    QSignalSpy failed(monitor, &LaunchMonitor::failed);

    const QString path = temp("soon-gone.sh");
    QVERIFY(writeFile(path, "#!/bin/sh\n", true));
    RunItem item;
    item.setName("Soon Gone");
    item.setFilePath(path);
    // The file exists when the path is set, so the item starts out as not missing.
    QVERIFY(!item.isFileMissing());
    QVERIFY(QFile::remove(path));
    // The state is kept until the next round of checks or start: painting never looks at the disk.
    QVERIFY(!item.isFileMissing());
    // The start finds the file gone, returns FileMissing, marks the item missing and emits failed
    // with the item's name.
    const LaunchResult result = startRunItem(item);
    QCOMPARE(result.failure, Launch::Failure::FileMissing);
    QVERIFY(item.isFileMissing());
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), "Soon Gone");
    QCOMPARE(failed.at(0).at(1).value<Launch::Failure>(), Launch::Failure::FileMissing);

    // Back again: seen at the next round of checks.
    QVERIFY(writeFile(path, "#!/bin/sh\n", true));
    // The file is back, but the stored state holds until recheckFiles runs.
    QVERIFY(item.isFileMissing());
    RunItem::recheckFiles();
    QVERIFY(!item.isFileMissing());

    // A terminal program that was added without a terminal starts, and the user hears why no window
    // shows.
    failed.clear();
    item.setNeedsTerminal(true);
    // The item starts and its result is success, yet failed carries NoTerminal at once; the script
    // itself only exits.
    QVERIFY(startRunItem(item));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(1).value<Launch::Failure>(), Launch::Failure::NoTerminal);
}

QTEST_MAIN(TestLauncher)
#include "tst_launcher.moc"
