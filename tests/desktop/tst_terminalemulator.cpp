// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal programs: which terminal emulator is chosen, and what a dropped desktop entry with
// Terminal=true becomes and starts. Recording stand-ins named like the real emulators sit on PATH (and
// in $TERMINAL); started through the real launch path, each writes the command line it received.
#include "../support/FixtureFile.h"
#include "desktop/TerminalEmulator.h"
#include "launch/LaunchMonitor.h"
#include "launch/RunItemStart.h"
#include "store/RunItem.h"
#include "widgets/DroppedFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {} // namespace

class TestTerminalEmulator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void find_data();
    void find();
    void terminalEntry_data();
    void terminalEntry();
    void noTerminalEmulator();
    void entryWithEmptyArgumentIsRefused();
    void terminalThatEndsAtOnce();

private:
    // A folder of stand-ins with these names, as the only folder on PATH.
    void provide(const QStringList &names);
    QString temp(const QString &name) const { return m_temp.filePath(name); }
    QString bin() const { return temp("bin"); }
    QString record() const { return temp("argv.txt"); }
    QString writeEntry(const QString &name, const QByteArray &exec);

    QTemporaryDir m_temp;
    QByteArray m_path;
    QByteArray m_terminal;
    bool m_terminalWasSet = false;
};

void TestTerminalEmulator::initTestCase()
{
    QVERIFY(m_temp.isValid());
    m_path = qgetenv("PATH");
    m_terminalWasSet = qEnvironmentVariableIsSet("TERMINAL");
    m_terminal = qgetenv("TERMINAL");
    // The program a terminal entry runs: it exists, so the entry is valid.
    QVERIFY(writeFile(temp("monitor"), "#!/bin/sh\nexit 0\n", true));
}

void TestTerminalEmulator::init()
{
    qunsetenv("TERMINAL");
    QFile::remove(record());
}

void TestTerminalEmulator::cleanupTestCase()
{
    qputenv("PATH", m_path);
    if (m_terminalWasSet)
        qputenv("TERMINAL", m_terminal);
}

void TestTerminalEmulator::provide(const QStringList &names)
{
    QDir(bin()).removeRecursively();
    QVERIFY(QDir().mkpath(bin()));
    // Writes its own name and then each argument in brackets, one a line. Only shell built-ins and
    // absolute paths: PATH holds nothing but the stand-ins.
    const QByteArray standIn =
        QString("#!/bin/sh\n"
                "{ echo \"${0##*/}\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } "
                "> '%1.tmp'\n"
                "/bin/mv '%1.tmp' '%1'\n")
            .arg(record())
            .toUtf8();
    for (const QString &name : names)
        QVERIFY(writeFile(bin() + '/' + name, standIn, true));
    qputenv("PATH", QFile::encodeName(bin()));
}

QString TestTerminalEmulator::writeEntry(const QString &name, const QByteArray &exec)
{
    const QString path = temp(name);
    const bool written = writeFile(path,
                                   "[Desktop Entry]\nType=Application\nName=System Monitor\nTerminal=true\n"
                                   "Icon=utilities-system-monitor\nExec=" +
                                       exec + "\n",
                                   false);
    return written ? path : QString();
}

void TestTerminalEmulator::find_data()
{
    QTest::addColumn<QStringList>("onPath");
    QTest::addColumn<QString>("terminal"); // $TERMINAL; empty: unset
    QTest::addColumn<QString>("program");  // the one chosen, by name; empty: none
    QTest::addColumn<QStringList>("option");

    const QStringList everything{"x-terminal-emulator", "xdg-terminal-exec", "gnome-terminal", "konsole",
                                 "xterm"};
    QTest::addRow("$TERMINAL first") << everything << "konsole"
                                     << "konsole" << QStringList{"-e"};
    QTest::addRow("$TERMINAL as a path, unknown emulator") << QStringList{"xterm"} << "%1/my-term"
                                                           << "my-term" << QStringList{"-e"};
    QTest::addRow("$TERMINAL names nothing")
        << QStringList{"xdg-terminal-exec", "xterm"} << "no-such-terminal"
        << "xdg-terminal-exec" << QStringList();
    QTest::addRow("$TERMINAL with its own option") << everything << "xfce4-terminal"
                                                   << "x-terminal-emulator" << QStringList{"-e"};
    QTest::addRow("the system's choice") << everything << ""
                                         << "x-terminal-emulator" << QStringList{"-e"};
    QTest::addRow("freedesktop's launcher") << QStringList{"xdg-terminal-exec", "gnome-terminal"} << ""
                                            << "xdg-terminal-exec" << QStringList();
    QTest::addRow("GNOME") << QStringList{"gnome-terminal", "xterm"} << ""
                           << "gnome-terminal" << QStringList{"--"};
    QTest::addRow("KDE") << QStringList{"konsole", "xterm"} << ""
                         << "konsole" << QStringList{"-e"};
    QTest::addRow("Xfce") << QStringList{"xfce4-terminal", "xterm"} << ""
                          << "xfce4-terminal" << QStringList{"-x"};
    QTest::addRow("WezTerm") << QStringList{"wezterm"} << ""
                             << "wezterm" << QStringList{"start", "--"};
    QTest::addRow("kitty") << QStringList{"kitty", "xterm"} << ""
                           << "kitty" << QStringList();
    QTest::addRow("xterm last") << QStringList{"xterm"} << ""
                                << "xterm" << QStringList{"-e"};
    QTest::addRow("none") << QStringList{"bash-but-no-terminal"} << ""
                          << "" << QStringList();
}

void TestTerminalEmulator::find()
{
    QFETCH(QStringList, onPath);
    QFETCH(QString, terminal);
    QFETCH(QString, program);
    QFETCH(QStringList, option);

    provide(onPath);
    if (terminal.contains("%1")) {
        terminal = terminal.arg(bin());
        QVERIFY(writeFile(terminal, "#!/bin/sh\n", true));
    }
    if (!terminal.isEmpty())
        qputenv("TERMINAL", terminal.toUtf8());
    const TerminalEmulator found = TerminalEmulator::find();
    if (program.isEmpty()) {
        QVERIFY(!found.isValid());
        return;
    }
    QVERIFY(found.isValid());
    QCOMPARE(found.program, bin() + '/' + program);
    QCOMPARE(found.executeOption, option);
}

void TestTerminalEmulator::terminalEntry_data()
{
    QTest::addColumn<QString>("emulator");
    QTest::addColumn<QString>("terminal"); // $TERMINAL
    QTest::addColumn<QStringList>("option");

    QTest::addRow("x-terminal-emulator") << "x-terminal-emulator"
                                         << "" << QStringList{"-e"};
    QTest::addRow("gnome-terminal") << "gnome-terminal"
                                    << "" << QStringList{"--"};
    QTest::addRow("xfce4-terminal") << "xfce4-terminal"
                                    << "" << QStringList{"-x"};
    QTest::addRow("xdg-terminal-exec") << "xdg-terminal-exec"
                                       << "" << QStringList();
    QTest::addRow("xterm") << "xterm"
                           << "" << QStringList{"-e"};
    QTest::addRow("$TERMINAL") << "alacritty"
                               << "alacritty" << QStringList{"-e"};
}

void TestTerminalEmulator::terminalEntry()
{
    QFETCH(QString, emulator);
    QFETCH(QString, terminal);
    QFETCH(QStringList, option);

    provide({emulator});
    if (!terminal.isEmpty())
        qputenv("TERMINAL", terminal.toUtf8());
    // Arguments the stored text must carry exactly: spaces, quotes, a dollar sign, a field code.
    const QString entry =
        writeEntry("monitor.desktop",
                   QFile::encodeName(temp("monitor")) + " --delay 10 \"two  words\" 'say \"hi\"' '$HOME' %U");
    QVERIFY(!entry.isEmpty());

    const std::unique_ptr<RunItem> item(runItemFromDroppedFile(entry));
    QVERIFY(item->isValid());
    QCOMPARE(item->name(), "System Monitor");
    // What the edit dialog shows: the terminal as the program, the rest as its arguments.
    QCOMPARE(item->filePath(), bin() + '/' + emulator);
    const QStringList argv =
        option + QStringList{temp("monitor"), "--delay", "10", "two  words", "say \"hi\"", "$HOME"};
    QCOMPARE(QProcess::splitCommand(item->arguments()), argv);
    QVERIFY(!item->needsTerminal());

    // Started as the program starts it: the terminal gets exactly that command line.
    QVERIFY(startRunItem(*item));
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(record()); }, 10000));
    QFile file(record());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList expected{emulator};
    for (const QString &argument : argv)
        expected.append('[' + argument + ']');
    QCOMPARE(QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts), expected);
}

void TestTerminalEmulator::noTerminalEmulator()
{
    provide({});
    QSignalSpy failed(LaunchMonitor::instance(), &LaunchMonitor::failed);
    const QString entry = writeEntry("alone.desktop", QFile::encodeName(temp("monitor")) + " --delay 10");
    const std::unique_ptr<RunItem> item(runItemFromDroppedFile(entry));
    // Still added, as the plain program; the user hears why it will show no window.
    QCOMPARE(item->filePath(), temp("monitor"));
    QCOMPARE(item->arguments(), "--delay 10");
    QVERIFY(item->needsTerminal());
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), "System Monitor");
    QCOMPARE(failed.at(0).at(1).value<Launch::Failure>(), Launch::Failure::AddedWithoutTerminal);

    QVERIFY(startRunItem(*item));
    QCOMPARE(failed.size(), 2);
    QCOMPARE(failed.at(1).at(1).value<Launch::Failure>(), Launch::Failure::NoTerminal);
}

void TestTerminalEmulator::entryWithEmptyArgumentIsRefused()
{
    provide({"xterm"});
    // An empty argument cannot be carried by the stored arguments: the entry is refused, not changed.
    const QString entry = writeEntry("empty.desktop", QFile::encodeName(temp("monitor")) + " --name \"\" %f");
    const std::unique_ptr<RunItem> item(runItemFromDroppedFile(entry));
    QVERIFY(!item->isValid());
    QVERIFY(item->filePath().isEmpty());

    // A field code that stands for nothing is no empty argument.
    const QString codes = writeEntry("codes.desktop", QFile::encodeName(temp("monitor")) + " %f %U");
    const std::unique_ptr<RunItem> withCodes(runItemFromDroppedFile(codes));
    QCOMPARE(withCodes->filePath(), bin() + "/xterm");
    QCOMPARE(QProcess::splitCommand(withCodes->arguments()), (QStringList{"-e", temp("monitor")}));
}

void TestTerminalEmulator::terminalThatEndsAtOnce()
{
    // A terminal that cannot open its window (no display, a broken installation) ends with an error.
    provide({});
    QVERIFY(writeFile(bin() + "/xterm", "#!/bin/sh\nexit 1\n", true));
    const QString entry = writeEntry("broken-terminal.desktop", QFile::encodeName(temp("monitor")));
    const std::unique_ptr<RunItem> item(runItemFromDroppedFile(entry));
    QCOMPARE(item->filePath(), bin() + "/xterm");
    QSignalSpy failed(LaunchMonitor::instance(), &LaunchMonitor::failed);
    QVERIFY(startRunItem(*item));
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
    QCOMPARE(failed.at(0).at(0).toString(), "System Monitor");
    QCOMPARE(failed.at(0).at(1).value<Launch::Failure>(), Launch::Failure::EndedAtOnce);
    QCOMPARE(failed.at(0).at(2).toInt(), 1);
}

QTEST_MAIN(TestTerminalEmulator)
#include "tst_terminalemulator.moc"
