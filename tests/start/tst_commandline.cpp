// SPDX-License-Identifier: GPL-3.0-or-later
#include "start/CommandLine.h"

#include <QtTest>

// Registers the Action enum so that it can be a column of parse_data.
Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void helpNamesEveryOption();
    void version();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the program name
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error"); // part of the message of an invalid command line

    using A = CommandLine::Action;
    // With no options the program simply starts, with an empty path and no error.
    QTest::addRow("nothing") << QStringList() << A::Start << ""
                             << "";
    QTest::addRow("--show") << QStringList{"--show"} << A::Show << ""
                            << "";
    // A single dash works as well as two for long options.
    QTest::addRow("-show") << QStringList{"-show"} << A::Show << ""
                           << "";
    QTest::addRow("--toggle") << QStringList{"--toggle"} << A::Toggle << ""
                              << "";
    QTest::addRow("--quit") << QStringList{"--quit"} << A::Quit << ""
                            << "";
    // The file may follow as its own argument or after =. It is kept exactly as given, spaces
    // included.
    QTest::addRow("--export FILE") << QStringList{"--export", "cat.json"} << A::Export << "cat.json"
                                   << "";
    QTest::addRow("--export=FILE") << QStringList{"--export=my cat.json"} << A::Export << "my cat.json"
                                   << "";
    QTest::addRow("--import FILE") << QStringList{"--import", "/tmp/a b.json"} << A::Import << "/tmp/a b.json"
                                   << "";
    QTest::addRow("--help") << QStringList{"--help"} << A::Help << ""
                            << "";
    QTest::addRow("-h") << QStringList{"-h"} << A::Help << ""
                        << "";
    // Help wins over another command even when it comes later, while two other commands together
    // are an error (see "two commands").
    QTest::addRow("-? beats --quit") << QStringList{"--quit", "-?"} << A::Help << ""
                                     << "";
    QTest::addRow("--version") << QStringList{"--version"} << A::Version << ""
                               << "";
    QTest::addRow("-v") << QStringList{"-v"} << A::Version << ""
                        << "";

    // Qt's own options pass for the application object to take.
    QTest::addRow("Qt options") << QStringList{"-platform",        "offscreen", "-style=fusion", "--reverse",
                                               "-display",         ":1",        "-session",      "abc",
                                               "-qwindowgeometry", "200x100"}
                                << A::Start << ""
                                << "";
    // A Qt option with its value does not hide the program's own command that follows it.
    QTest::addRow("Qt option and --toggle") << QStringList{"-platform", "xcb", "--toggle"} << A::Toggle << ""
                                            << "";

    // Every error gives the Invalid action and leaves the path empty. The unknown option is quoted
    // without its dashes.
    QTest::addRow("unknown option") << QStringList{"--frobnicate"} << A::Invalid << ""
                                    << "Unknown option 'frobnicate'";
    QTest::addRow("a file without option") << QStringList{"notes.txt"} << A::Invalid << ""
                                           << "unexpected argument 'notes.txt'";
    QTest::addRow("--export without file") << QStringList{"--export"} << A::Invalid << ""
                                           << "Missing value after '--export'";
    // --import= counts as given with an empty file name, which produces a different message from a
    // missing value.
    QTest::addRow("--import with empty file") << QStringList{"--import="} << A::Invalid << ""
                                              << "--import needs a file name";
    // Naming the same file option twice is an error, even with different files.
    QTest::addRow("two files") << QStringList{"--export", "a", "--export", "b"} << A::Invalid << ""
                               << "--export takes one file";
    QTest::addRow("two commands") << QStringList{"--show", "--quit"} << A::Invalid << ""
                                  << "give only one of";
    // Export and import are commands too, so they exclude each other as well as the other
    // commands.
    QTest::addRow("export and import") << QStringList{"--export", "a", "--import", "b"} << A::Invalid << ""
                                       << "give only one of";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, path);
    QFETCH(QString, error);

    // The first entry stands for the program path, as in argv, and is never parsed as an option.
    const CommandLine line = CommandLine::parse(QStringList{"/usr/bin/pexo"} + arguments);
    QCOMPARE(line.action, action);
    QCOMPARE(line.path, path);
    // Only invalid rows carry error text. For them the message must start with "pexo: ", contain
    // the detail and include the hint to try --help.
    if (!error.isEmpty()) {
        QVERIFY2(line.text.startsWith("pexo: "), qPrintable(line.text));
        QVERIFY2(line.text.contains(error), qPrintable(line.text));
        QVERIFY2(line.text.contains("Try 'pexo --help'"), qPrintable(line.text));
    }
}

void TestCommandLine::helpNamesEveryOption()
{
    // The usage line names pexo even though the program path lies in another folder.
    const CommandLine line = CommandLine::parse({"/opt/tools/pexo", "--help"});
    QCOMPARE(line.action, CommandLine::Action::Help);
    QVERIFY2(line.text.startsWith("Usage: pexo [options]\n"), qPrintable(line.text));
    for (const char *option :
         {"--help", "--version", "--show", "--toggle", "--quit", "--export <FILE>", "--import <FILE>"})
        QVERIFY2(line.text.contains(QLatin1String(option)), option);
    // Qt's options are accepted but are not ours to describe.
    QVERIFY(!line.text.contains("platform"));
}

void TestCommandLine::version()
{
    const CommandLine line = CommandLine::parse({"pexo", "--version"});
    QCOMPARE(line.action, CommandLine::Action::Version);
    // The version text is exactly versionText(): a single line "pexo" followed by three
    // dot-separated numbers and a newline.
    QCOMPARE(line.text, CommandLine::versionText());
    QVERIFY2(QRegularExpression("^pexo \\d+\\.\\d+\\.\\d+\n$").match(line.text).hasMatch(),
             qPrintable(line.text));
}

// Parsing needs no GUI application object.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
