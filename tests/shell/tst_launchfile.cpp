/*
 * Checks how launchFile and RunItem::run start a file. An executable is run directly, with no
 * shell. Its one parameter string is split into argv using double-quote rules, and it runs in a
 * given or the inherited working directory, optionally waited for. Documents, folders and scripts
 * without the execute bit go to the desktop opener; missing files, missing working directories and
 * verbs such as print or runas are refused. A shell script records its working directory and
 * arguments in a file, and the openFile slot stands in for the opener through QDesktopServices, so
 * each test reads those two records, which init empties before every test.
 */
#include "shell/launchFile.h"
#include "store/RunItem.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

class TestLaunchFile : public QObject
{
    Q_OBJECT

public slots:
    // Stands in for the desktop's opener of files.
    void openFile(const QUrl &url) { m_opened.append(url); }

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void program_data();
    void program();
    void relativeProgramIsNotLookedUpOnPath();
    void opener_data();
    void opener();
    void refused_data();
    void refused();
    void runItem();

private:
    // A fixed path shared by every test: the script writes here, record() reads it, and init
    // deletes it.
    QString recordFile() const { return m_temp.filePath("record.txt"); }
    QStringList record() const;
    // Returns the script's path, or an empty string if the file could not be created.
    QString writeScript(const QString &name, bool executable);

    QTemporaryDir m_temp;
    QString m_script;
    QList<QUrl> m_opened;
};

QString TestLaunchFile::writeScript(const QString &name, bool executable)
{
    // Writes its working directory and then each argument in brackets, one a line, and renames the
    // file into place so that a reader never sees half of it.
    const QString path = m_temp.filePath(name);
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    // Each argument is printed as [value], so spaces inside one argument stay visible. The record
    // path is single-quoted for the shell.
    script.write(QString("#!/bin/sh\n"
                         "{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > '%1.tmp'\n"
                         "mv '%1.tmp' '%1'\n")
                     .arg(recordFile())
                     .toUtf8());
    script.close();
    // Without ExeOwner the script can only be opened, not run, which opener_data relies on.
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    script.setPermissions(permissions);
    return path;
}

QStringList TestLaunchFile::record() const
{
    QFile file(recordFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops the empty piece after the final newline. The first line is the working
    // directory and the rest are the arguments.
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

void TestLaunchFile::initTestCase()
{
    QVERIFY(m_temp.isValid());
    m_script = writeScript("record.sh", true);
    QVERIFY(!m_script.isEmpty());
    // A folder name with a space shows that the working directory is passed whole.
    QVERIFY(QDir(m_temp.path()).mkdir("work dir"));
    // File URLs given to QDesktopServices::openUrl now reach openFile instead of a real
    // application; cleanupTestCase removes the handler.
    QDesktopServices::setUrlHandler("file", this, "openFile");
}

void TestLaunchFile::init()
{
    // A record left by the previous test would satisfy the existence checks before the new program
    // had run.
    QFile::remove(recordFile());
    m_opened.clear();
}

void TestLaunchFile::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler("file");
}

void TestLaunchFile::program_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("directory"); // relative to the temporary folder; empty: inherited
    QTest::addColumn<bool>("wait");
    QTest::addColumn<QStringList>("argv");

    QTest::addRow("no arguments") << ""
                                  << "" << false << QStringList();
    QTest::addRow("plain words") << "one two"
                                 << "work dir" << false << QStringList{"[one]", "[two]"};
    // A quoted empty string "" gives no argument at all.
    QTest::addRow("quoted spaces") << "\"two words\" plain \"\""
                                   << "work dir" << false << QStringList{"[two words]", "[plain]"};
    // Three double quotes in a row give one literal quote, so """quoted""" becomes "quoted". A
    // single quote is ordinary text.
    QTest::addRow("literal quotes") << "\"\"\"quoted\"\"\" it's"
                                    << "" << false << QStringList{"[\"quoted\"]", "[it's]"};
    // No shell sees the parameters: $(, ; and > stay plain words split at spaces, and program()
    // checks that no pwned file appears.
    QTest::addRow("shell syntax stays text")
        << "$(touch pwned); echo hi > pwned"
        << "work dir" << false << QStringList{"[$(touch]", "[pwned);]", "[echo]", "[hi]", "[>]", "[pwned]"};
    QTest::addRow("waited for") << "done"
                                << "work dir" << true << QStringList{"[done]"};
}

void TestLaunchFile::program()
{
    QFETCH(QString, parameters);
    QFETCH(QString, directory);
    QFETCH(bool, wait);
    QFETCH(QStringList, argv);

    // An empty directory column passes a null QString, so the child inherits this process's
    // current directory.
    const QString workingDirectory = directory.isEmpty() ? QString() : m_temp.filePath(directory);
    QVERIFY(launchFile(m_script, parameters, workingDirectory, true, wait, "open"));
    // With wait, the child has finished when launchFile returns, so the record must already exist.
    // Otherwise the record is polled for for up to 10 seconds.
    if (wait)
        QVERIFY(QFile::exists(recordFile()));
    else
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(recordFile()), 10000);

    const QStringList lines = record();
    QVERIFY(!lines.isEmpty());
    const QString expectedDirectory = directory.isEmpty() ? QDir::currentPath() : workingDirectory;
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    QCOMPARE(QFileInfo(lines.first()).canonicalFilePath(), QFileInfo(expectedDirectory).canonicalFilePath());
    QCOMPARE(lines.mid(1), argv);
    QVERIFY(!QFile::exists(m_temp.filePath("work dir/pwned")));
    // A program that is run never also goes through the opener.
    QVERIFY(m_opened.isEmpty());
}

void TestLaunchFile::relativeProgramIsNotLookedUpOnPath()
{
    const QString previous = QDir::currentPath();
    // In the temporary folder, a bare record.sh names the script beside it. Because it is started
    // with wait, the record can be read at once.
    QVERIFY(QDir::setCurrent(m_temp.path()));
    const bool started = launchFile("record.sh", "relative", QString(), true, true, QString());
    // The current directory is restored before the check, so a failure does not change the
    // directory for later tests.
    QDir::setCurrent(previous);
    QVERIFY(started);
    QCOMPARE(record().mid(1), QStringList{"[relative]"});
}

void TestLaunchFile::opener_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("verb");

    // letter.txt stays in the temporary folder for the rest of the run, and refused_data names it
    // too.
    QFile document(m_temp.filePath("letter.txt"));
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.write("Dear reader,\n");
    document.close();
    const QString plainScript = writeScript("not-executable.sh", false);

    QTest::addRow("document") << document.fileName() << "open";
    QTest::addRow("document, empty verb") << document.fileName() << "";
    QTest::addRow("folder") << m_temp.filePath("work dir") << "open";
    QTest::addRow("script without execute bit") << plainScript << "open";
}

void TestLaunchFile::opener()
{
    QFETCH(QString, file);
    QFETCH(QString, verb);
    // The opener receives only the file's URL, not the parameters, and the missing record file
    // shows that no script ran.
    QVERIFY(launchFile(file, "ignored arguments", QString(), true, false, verb));
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(file)});
    QVERIFY(!QFile::exists(recordFile()));
}

void TestLaunchFile::refused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("verb");

    // Each of these returns false, starts nothing and opens nothing. print and runas are refused
    // even for the executable script.
    QTest::addRow("missing file") << m_temp.filePath("gone.sh") << ""
                                  << "open";
    QTest::addRow("empty file name") << ""
                                     << ""
                                     << "open";
    QTest::addRow("verb print") << m_script << ""
                                << "print";
    QTest::addRow("verb runas") << m_script << ""
                                << "runas";
    QTest::addRow("verb print on a document") << m_temp.filePath("letter.txt") << ""
                                              << "print";
    QTest::addRow("missing working directory") << m_script << m_temp.filePath("no such dir") << "open";
}

void TestLaunchFile::refused()
{
    QFETCH(QString, file);
    QFETCH(QString, directory);
    QFETCH(QString, verb);
    QVERIFY(!launchFile(file, "x", directory, true, true, verb));
    QVERIFY(m_opened.isEmpty());
    QVERIFY(!QFile::exists(recordFile()));
}

void TestLaunchFile::runItem()
{
    RunItem program;
    program.setName("Recorder");
    program.setFilePath(m_script);
    program.setArguments("\"first argument\" second");
    program.setWorkingDirectory(m_temp.filePath("work dir"));
    // A program RunItem behaves like program(): the quoted first argument stays whole.
    QVERIFY(program.run());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(recordFile()), 10000);
    QCOMPARE(record().mid(1), (QStringList{"[first argument]", "[second]"}));

    RunItem folder;
    folder.setFilePath(m_temp.filePath("work dir"));
    // A folder RunItem goes to the opener, with no name set.
    QVERIFY(folder.run());
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(m_temp.filePath("work dir"))});

    RunItem missing;
    missing.setFilePath(m_temp.filePath("deleted.sh"));
    // A missing file is refused, and m_opened still holds only the folder's URL.
    QVERIFY(!missing.run());
    QCOMPARE(m_opened.size(), 1);
}

// QTEST_MAIN is used rather than the appless form, because QDesktopServices belongs to Qt GUI.
QTEST_MAIN(TestLaunchFile)
#include "tst_launchfile.moc"
