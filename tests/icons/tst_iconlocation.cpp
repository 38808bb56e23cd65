// SPDX-License-Identifier: GPL-3.0-or-later
#include "icons/IconLocation.h"

#include <QtTest>

// Checks how IconLocation splits "path:index" text, strictly with parse and loosely with
// parseLoosely.
class TestIconLocation : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void parseLoosely_data();
    void parseLoosely();
};

// The rows show the strict rule: text after the last colon must be a whole non-negative number, a
// plus sign allowed, or the entire text stays the path with index 0.
void TestIconLocation::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("index");

    // A trailing ":21" is split off even though the drive letter brings an earlier colon.
    QTest::addRow("library with index") << "C:\\Windows\\System32\\shell32.dll:21"
                                        << "C:\\Windows\\System32\\shell32.dll" << 21;
    QTest::addRow("drive colon only") << "C:\\Tools\\app.exe"
                                      << "C:\\Tools\\app.exe" << 0;
    // "x" is not a number, so nothing is split off and ":x" stays in the path.
    QTest::addRow("not a number") << "C:\\Tools\\app.exe:x"
                                  << "C:\\Tools\\app.exe:x" << 0;
    QTest::addRow("negative") << "C:\\Tools\\app.exe:-1"
                              << "C:\\Tools\\app.exe:-1" << 0;
    QTest::addRow("linux path with index") << "/usr/share/icons/app.ico:3"
                                           << "/usr/share/icons/app.ico" << 3;
    QTest::addRow("linux path without colon") << "/opt/tools/app.png"
                                              << "/opt/tools/app.png" << 0;
    // The last colon is followed by "b/app.exe", not a number, so the path is kept whole.
    QTest::addRow("colon in a folder name") << "/srv/a:b/app.exe"
                                            << "/srv/a:b/app.exe" << 0;
    QTest::addRow("colon in a folder name and index") << "/srv/a:b/app.exe:2"
                                                      << "/srv/a:b/app.exe" << 2;
    // After the last colon comes "12/app.exe", so digits in a folder name are not taken for an
    // index.
    QTest::addRow("folder name ending in digits") << "/srv/build:12/app.exe"
                                                  << "/srv/build:12/app.exe" << 0;
    // An empty suffix is not a number, so the colon stays part of the path.
    QTest::addRow("trailing colon") << "/opt/app.exe:"
                                    << "/opt/app.exe:" << 0;
    QTest::addRow("index zero") << "/opt/app.exe:0"
                                << "/opt/app.exe" << 0;
    // A leading plus is accepted as part of the number.
    QTest::addRow("explicit plus sign") << "/opt/app.exe:+4"
                                        << "/opt/app.exe" << 4;
    QTest::addRow("theme name") << "utilities-terminal"
                                << "utilities-terminal" << 0;
    // Theme names take a suffix the same way as file paths.
    QTest::addRow("theme name with index") << "utilities-terminal:0"
                                           << "utilities-terminal" << 0;
    QTest::addRow("empty") << ""
                           << "" << 0;
}

// Both fields are compared, so a correct path with a wrong index still fails.
void TestIconLocation::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, path);
    QFETCH(int, index);
    const IconLocation location = IconLocation::parse(text);
    QCOMPARE(location.path, path);
    QCOMPARE(location.index, index);
}

// Unlike parse, a bad suffix after the last colon is dropped from the path and the index falls
// back to 0.
void TestIconLocation::parseLoosely_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("index");

    // Where a strict reading keeps the whole text, the loose one still finds the file.
    QTest::addRow("with index") << "C:\\x.dll:12"
                                << "C:\\x.dll" << 12;
    QTest::addRow("drive colon only") << "C:\\x.dll"
                                      << "C:\\x.dll" << 0;
    // "12a" is not a number, yet the path ends before the colon.
    QTest::addRow("not a number") << "/usr/share/x.ico:12a"
                                  << "/usr/share/x.ico" << 0;
    // The negative suffix is dropped and the index becomes 0.
    QTest::addRow("negative") << "C:\\x.dll:-3"
                              << "C:\\x.dll" << 0;
    // An empty suffix still trims the colon.
    QTest::addRow("trailing colon") << "/usr/share/x.ico:"
                                    << "/usr/share/x.ico" << 0;
    QTest::addRow("colon in a folder name and index") << "/srv/a:b/x.exe:2"
                                                      << "/srv/a:b/x.exe" << 2;
    // A colon among the first two characters is a drive letter's, or too short to end a file name.
    QTest::addRow("drive and a number") << "C:5"
                                        << "C:5" << 0;
    QTest::addRow("colon first") << ":7"
                                 << ":7" << 0;
    // Empty text gives an empty path and index 0 in both readings.
    QTest::addRow("empty") << ""
                           << "" << 0;
}

void TestIconLocation::parseLoosely()
{
    QFETCH(QString, text);
    QFETCH(QString, path);
    QFETCH(int, index);
    // Fields compared as in parse.
    const IconLocation location = IconLocation::parseLoosely(text);
    QCOMPARE(location.path, path);
    QCOMPARE(location.index, index);
}

// No GUI application is needed: both readings work on strings alone.
QTEST_GUILESS_MAIN(TestIconLocation)
#include "tst_iconlocation.moc"
