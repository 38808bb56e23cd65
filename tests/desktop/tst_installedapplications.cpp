// SPDX-License-Identifier: GPL-3.0-or-later
// The applications of the desktop's menu, found in a tree of desktop entries made for each test: which
// folders are read, which entry wins for a desktop-file ID, and which entries the menu leaves out.
#include "../support/DesktopEntryTree.h"
#include "desktop/DesktopEntry.h"
#include "desktop/InstalledApplications.h"
#include "desktop/MenuEntry.h"

#include <QtTest>
#include <sys/stat.h>

namespace {

// Keys the scan's result by desktop-file ID. If an ID comes twice, QMap::insert keeps the later
// entry and only a warning is printed, so listed() sees the last one; nothingElseListed is the
// test that fails on a duplicate.
QMap<QString, InstalledApplication> byId(const QList<InstalledApplication> &applications)
{
    QMap<QString, InstalledApplication> map;
    for (const InstalledApplication &application : applications) {
        if (map.contains(application.id))
            qWarning("listed twice: %s", qPrintable(application.id));
        map.insert(application.id, application);
    }
    return map;
}

} // namespace

// One tree, m_tree, is built once in initTestCase and read by listed and nothingElseListed. The
// other tests build their own DesktopEntryTree and point the scan at it, or set the XDG variables
// directly.
class TestInstalledApplications : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void listed_data();
    void listed();
    void nothingElseListed();
    void texts();
    void localized();
    void shownOnDesktop_data();
    void shownOnDesktop();
    void directories_data();
    void directories();
    void missingFolders();
    void linkedFolderLoop();

private:
    // Holds the home, first and second data folders, and the bin folder of the two TryExec
    // targets; it lives for the whole test case.
    DesktopEntryTree m_tree;
    QString m_script;    // an executable file
    QString m_plainFile; // a file without the execute bit
};

// Builds every fixture once; the listed_data rows and the ID list in nothingElseListed both depend
// on the exact set written here.
void TestInstalledApplications::initTestCase()
{
    QVERIFY(m_tree.isValid());
    // Fixes the language so the scan takes the untranslated Name and Comment, whatever locale the
    // test runs under.
    qputenv("LANGUAGE", "en");
    m_script = m_tree.path("bin/tool");
    QVERIFY(m_tree.write("bin/tool", "#!/bin/sh\n"));
    // Owner read, write and execute only: the absolute TryExec and the quoted absolute Exec both
    // need an executable file.
    QVERIFY(QFile::setPermissions(m_script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_plainFile = m_tree.path("bin/not-executable");
    // Written with no permission change, so it keeps the tree's default mode and fails the TryExec
    // check that the script passes.
    QVERIFY(m_tree.write("bin/not-executable", "#!/bin/sh\n"));
    const QByteArray script = m_script.toUtf8();

    using T = DesktopEntryTree;
    // Each write below uses an index into this list, so the order here must stay in step with
    // entries.at(0) to at(13).
    const QStringList entries = {
        // The same ID in several folders: the first folder decides, whatever its entry says.
        "home/applications/override.desktop", "first/applications/override.desktop",
        "second/applications/override.desktop", "home/applications/hidden-override.desktop",
        "first/applications/hidden-override.desktop", "home/applications/nodisplay-override.desktop",
        "first/applications/nodisplay-override.desktop", "home/applications/broken-override.desktop",
        "first/applications/broken-override.desktop",
        // Folders below applications name the ID.
        "first/applications/vendor/tool.desktop", "second/applications/vendor-tool.desktop",
        "first/applications/deep/er/app.desktop", "second/applications/deep-er-app.desktop",
        "second/applications/second-only.desktop"};
    // The same ID in home, first and second, with different names, so the listed name shows which
    // folder won ("Home Override").
    QVERIFY(m_tree.write(entries.at(0), T::entry("Home Override", "sh")));
    QVERIFY(m_tree.write(entries.at(1), T::entry("First Override", "sh")));
    QVERIFY(m_tree.write(entries.at(2), T::entry("Second Override", "sh")));
    // Hidden in home while first's entry of that ID would be shown: the ID drops out of the menu
    // entirely and does not fall through to first.
    QVERIFY(m_tree.write(entries.at(3), T::entry("Hidden Here", "sh", "Hidden=true\n")));
    QVERIFY(m_tree.write(entries.at(4), T::entry("Shown Below", "sh")));
    QVERIFY(m_tree.write(entries.at(5), T::entry("Not For Menus Here", "sh", "NoDisplay=true\n")));
    QVERIFY(m_tree.write(entries.at(6), T::entry("Shown Below", "sh")));
    // Not a desktop entry at all, yet it still claims the ID, so first's valid "Shown Below" is
    // never listed.
    QVERIFY(m_tree.write(entries.at(7), "this is not a desktop entry\n"));
    QVERIFY(m_tree.write(entries.at(8), T::entry("Shown Below", "sh")));
    // vendor/tool.desktop gives the ID vendor-tool.desktop, the same as second's flat file, and
    // the first data folder wins. deep/er/app.desktop gives deep-er-app.desktop in the same way.
    QVERIFY(m_tree.write(entries.at(9), T::entry("Vendor Tool", "sh")));
    QVERIFY(m_tree.write(entries.at(10), T::entry("Second Vendor Tool", "sh")));
    QVERIFY(m_tree.write(entries.at(11), T::entry("Deep App", "sh")));
    QVERIFY(m_tree.write(entries.at(12), T::entry("Second Deep App", "sh")));
    QVERIFY(m_tree.write(entries.at(13), T::entry("Second Only", "sh")));

    // Shorthand for entries that only the first data folder has and that no other folder
    // overrides.
    const auto first = [this](const QString &name, const QByteArray &bytes) {
        return m_tree.write("first/applications/" + name, bytes);
    };
    // An Exec with arguments: only the program, sh, has to be found on PATH.
    QVERIFY(first("plain.desktop", T::entry("Plain", "sh -c true")));
    QVERIFY(first("hidden.desktop", T::entry("Hidden", "sh", "Hidden=true\n")));
    QVERIFY(first("nodisplay.desktop", T::entry("No Display", "sh", "NoDisplay=true\n")));
    QVERIFY(first("nodisplay-false.desktop", T::entry("Displayed", "sh", "NoDisplay=false\n")));
    QVERIFY(first("link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.org/\n"));
    QVERIFY(first("no-type.desktop", "[Desktop Entry]\nName=No Type\nExec=sh\n"));
    QVERIFY(first("no-name.desktop", "[Desktop Entry]\nType=Application\nExec=sh\n"));
    QVERIFY(first("other-group.desktop", "[Something Else]\nType=Application\nName=Other\nExec=sh\n"));
    // A TryExec that names no program on PATH leaves the entry out even though its Exec, sh,
    // exists.
    QVERIFY(first("tryexec-missing.desktop",
                  T::entry("TryExec Missing", "sh", "TryExec=pexo-no-such-program\n")));
    QVERIFY(first("tryexec-on-path.desktop", T::entry("TryExec On Path", "sh", "TryExec=sh\n")));
    QVERIFY(
        first("tryexec-absolute.desktop", T::entry("TryExec Absolute", "sh", "TryExec=" + script + "\n")));
    QVERIFY(first("tryexec-not-executable.desktop",
                  T::entry("TryExec Not Executable", "sh", "TryExec=" + m_plainFile.toUtf8() + "\n")));
    QVERIFY(first("exec-missing.desktop", T::entry("Exec Missing", "pexo-no-such-program %U")));
    // The quoted absolute path and the %f field code must both survive the split for the program
    // to be found.
    QVERIFY(first("exec-absolute.desktop", T::entry("Exec Absolute", "\"" + script + "\" --flag %f")));
    // The quote is never closed, so Exec cannot be split into words and the entry is dropped.
    QVERIFY(first("exec-unsplittable.desktop", T::entry("Exec Unsplittable", "\"sh -c")));
    QVERIFY(first("no-exec.desktop", "[Desktop Entry]\nType=Application\nName=No Exec\n"));
    QVERIFY(first("terminal.desktop", T::entry("Terminal Program", "sh", "Terminal=true\n")));
    // Only the .desktop suffix counts, and only in lower case: neither this file nor UPPER.DESKTOP
    // is listed.
    QVERIFY(first("readme.txt", T::entry("Not An Entry", "sh")));
    QVERIFY(first("UPPER.DESKTOP", T::entry("Upper Case Suffix", "sh")));
    // Larger than any desktop entry the reader accepts: refused unread.
    QVERIFY(first("huge.desktop",
                  T::entry("Huge", "sh") + "# " + QByteArray(int(DesktopEntry::MaximumSize), 'x') + "\n"));
    // A FIFO would block a reader that opens it.
    QCOMPARE(::mkfifo(QFile::encodeName(m_tree.path("first/applications/fifo.desktop")).constData(), 0600),
             0);
    // A symbolic link to plain.desktop. It is listed under its own ID, and its filePath is the
    // link's path, not the target's.
    QVERIFY(QFile::link(m_tree.path("first/applications/plain.desktop"),
                        m_tree.path("first/applications/linked.desktop")));
    // The target "gone" is never created, so the link leads nowhere.
    QVERIFY(QFile::link(m_tree.path("first/applications/gone"),
                        m_tree.path("first/applications/dangling.desktop")));
}

// Points the scan back at m_tree, with TestDesk as the current desktop, before every test. Tests
// that point their own tree or set the XDG variables would otherwise leave their setup behind.
void TestInstalledApplications::init()
{
    m_tree.point("TestDesk");
}

void TestInstalledApplications::listed_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("file"); // relative to the tree; empty: not listed
    QTest::addColumn<QString>("name");

    // Each row checks one ID. An empty file means the ID must be absent; otherwise both filePath
    // and name must match, so the row shows which of several files won.
    QTest::addRow("home wins over both data folders") << "override.desktop"
                                                      << "home/applications/override.desktop"
                                                      << "Home Override";
    QTest::addRow("hidden in home hides the system entry") << "hidden-override.desktop"
                                                           << ""
                                                           << "";
    QTest::addRow("no display in home hides the system entry") << "nodisplay-override.desktop"
                                                               << ""
                                                               << "";
    // Home's file cannot be read as an entry, but it has already taken the ID, so nothing is
    // listed for it.
    QTest::addRow("unreadable in home still decides the ID") << "broken-override.desktop"
                                                             << ""
                                                             << "";
    QTest::addRow("subfolder: first data folder wins") << "vendor-tool.desktop"
                                                       << "first/applications/vendor/tool.desktop"
                                                       << "Vendor Tool";
    QTest::addRow("two subfolders deep") << "deep-er-app.desktop"
                                         << "first/applications/deep/er/app.desktop"
                                         << "Deep App";
    QTest::addRow("only in the second data folder") << "second-only.desktop"
                                                    << "second/applications/second-only.desktop"
                                                    << "Second Only";
    QTest::addRow("plain") << "plain.desktop"
                           << "first/applications/plain.desktop"
                           << "Plain";
    // filePath is the link path under first/applications, not plain.desktop, although both give
    // the name "Plain".
    QTest::addRow("linked entry file") << "linked.desktop"
                                       << "first/applications/linked.desktop"
                                       << "Plain";
    QTest::addRow("Hidden") << "hidden.desktop"
                            << ""
                            << "";
    QTest::addRow("NoDisplay") << "nodisplay.desktop"
                               << ""
                               << "";
    QTest::addRow("NoDisplay=false") << "nodisplay-false.desktop"
                                     << "first/applications/nodisplay-false.desktop"
                                     << "Displayed";
    QTest::addRow("a link, not an application") << "link.desktop"
                                                << ""
                                                << "";
    QTest::addRow("no Type") << "no-type.desktop"
                             << ""
                             << "";
    QTest::addRow("no Name") << "no-name.desktop"
                             << ""
                             << "";
    QTest::addRow("no Desktop Entry group") << "other-group.desktop"
                                            << ""
                                            << "";
    QTest::addRow("TryExec not found") << "tryexec-missing.desktop"
                                       << ""
                                       << "";
    QTest::addRow("TryExec found on PATH") << "tryexec-on-path.desktop"
                                           << "first/applications/tryexec-on-path.desktop"
                                           << "TryExec On Path";
    QTest::addRow("TryExec absolute") << "tryexec-absolute.desktop"
                                      << "first/applications/tryexec-absolute.desktop"
                                      << "TryExec Absolute";
    QTest::addRow("TryExec not executable") << "tryexec-not-executable.desktop"
                                            << ""
                                            << "";
    QTest::addRow("Exec program not found") << "exec-missing.desktop"
                                            << ""
                                            << "";
    QTest::addRow("Exec absolute, quoted") << "exec-absolute.desktop"
                                           << "first/applications/exec-absolute.desktop"
                                           << "Exec Absolute";
    QTest::addRow("Exec that cannot be split") << "exec-unsplittable.desktop"
                                               << ""
                                               << "";
    QTest::addRow("no Exec") << "no-exec.desktop"
                             << ""
                             << "";
    QTest::addRow("terminal program") << "terminal.desktop"
                                      << "first/applications/terminal.desktop"
                                      << "Terminal Program";
    QTest::addRow("suffix in capitals") << "UPPER.DESKTOP"
                                        << ""
                                        << "";
    QTest::addRow("over the size limit") << "huge.desktop"
                                         << ""
                                         << "";
    QTest::addRow("FIFO") << "fifo.desktop"
                          << ""
                          << "";
    QTest::addRow("dangling link") << "dangling.desktop"
                                   << ""
                                   << "";
}

// Scans anew for every row. Each scan reads the tree as init pointed it.
void TestInstalledApplications::listed()
{
    QFETCH(QString, id);
    QFETCH(QString, file);
    QFETCH(QString, name);
    const QMap<QString, InstalledApplication> applications = byId(InstalledApplications::scan());
    if (file.isEmpty()) {
        // On failure, prints the path of the file that was wrongly listed.
        QVERIFY2(!applications.contains(id), qPrintable(applications.value(id).filePath));
        return;
    }
    QVERIFY(applications.contains(id));
    QCOMPARE(applications.value(id).filePath, m_tree.path(file));
    QCOMPARE(applications.value(id).name, name);
}

// The eleven IDs that the listed rows expect to find. Sorting makes order irrelevant, while an ID
// listed twice would still show up as an extra element.
void TestInstalledApplications::nothingElseListed()
{
    // Every listed ID is one of the table's, each once.
    QStringList ids;
    for (const InstalledApplication &application : InstalledApplications::scan())
        ids << application.id;
    ids.sort();
    QCOMPARE(ids, QStringList({"deep-er-app.desktop", "exec-absolute.desktop", "linked.desktop",
                               "nodisplay-false.desktop", "override.desktop", "plain.desktop",
                               "second-only.desktop", "terminal.desktop", "tryexec-absolute.desktop",
                               "tryexec-on-path.desktop", "vendor-tool.desktop"}));
}

// A tree with a single entry, to check how values are unescaped and split. "\s" in Name becomes a
// space and "\n" in Comment becomes a line break. The trailing ';' of Keywords adds no empty
// keyword. The Name of the [Desktop Action New] group does not replace the entry's own Name.
void TestInstalledApplications::texts()
{
    DesktopEntryTree tree;
    QVERIFY(tree.write("first/applications/editor.desktop",
                       DesktopEntryTree::entry("Text\\sEditor", "sh",
                                               "GenericName=Editor\nComment=Edit text files\\nquickly\n"
                                               "Keywords=text;write;notes;\nIcon=accessories-text-editor\n"
                                               "[Desktop Action New]\nName=New Window\nExec=sh\n")));
    tree.point();
    const QList<InstalledApplication> applications = InstalledApplications::scan();
    QCOMPARE(applications.size(), 1);
    const InstalledApplication &editor = applications.first();
    QCOMPARE(editor.id, "editor.desktop");
    QCOMPARE(editor.name, "Text Editor");
    QCOMPARE(editor.genericName, "Editor");
    QCOMPARE(editor.comment, "Edit text files\nquickly");
    QCOMPARE(editor.keywords, QStringList({"text", "write", "notes"}));
    QCOMPARE(editor.icon, "accessories-text-editor");
}

// With LANGUAGE "de_AT:fr": Name has no de_AT value, so it falls back to de ("Dateien") rather
// than moving on to fr. Comment[de_AT] matches exactly. Keywords[de] replaces the plain list.
void TestInstalledApplications::localized()
{
    DesktopEntryTree tree;
    QVERIFY(tree.write(
        "first/applications/files.desktop",
        DesktopEntryTree::entry("Files", "sh",
                                "Name[de]=Dateien\nName[fr]=Fichiers\nComment=Browse\n"
                                "Comment[de_AT]=Durchsuchen\nKeywords=folder;\nKeywords[de]=Ordner;\n")));
    tree.point();
    const QByteArray language = qgetenv("LANGUAGE");
    qputenv("LANGUAGE", "de_AT:fr");
    const QList<InstalledApplication> german = InstalledApplications::scan();
    // Restores the "en" set in initTestCase before the second scan, so that scan takes the
    // unlocalized values.
    qputenv("LANGUAGE", language);
    const QList<InstalledApplication> english = InstalledApplications::scan();
    QCOMPARE(german.size(), 1);
    QCOMPARE(german.first().name, "Dateien");
    QCOMPARE(german.first().comment, "Durchsuchen");
    QCOMPARE(german.first().keywords, QStringList{"Ordner"});
    QCOMPARE(english.size(), 1);
    QCOMPARE(english.first().name, "Files");
    QCOMPARE(english.first().comment, "Browse");
}

// The expected names are sorted, because the test sorts what the scan returns.
void TestInstalledApplications::shownOnDesktop_data()
{
    QTest::addColumn<QByteArray>("currentDesktop");
    QTest::addColumn<QStringList>("shown");
    // With no current desktop, no OnlyShowIn can match, so only-test, only-elsewhere and both are
    // hidden; NotShowIn cannot exclude anything, so not-test stays.
    QTest::addRow("no current desktop") << QByteArray() << QStringList{"not-test", "plain"};
    QTest::addRow("the named desktop")
        << QByteArray("TestDesk") << QStringList{"both-first-decides", "only-test", "plain"};
    QTest::addRow("another desktop") << QByteArray("Elsewhere")
                                     << QStringList{"not-test", "only-elsewhere", "plain"};
    QTest::addRow("list: a later desktop matches")
        << QByteArray("Unknown:TestDesk") << QStringList{"both-first-decides", "only-test", "plain"};
    // Elsewhere comes first and both.desktop has NotShowIn=Elsewhere, so it is hidden even though
    // TestDesk is in its OnlyShowIn. not-test is hidden because TestDesk is also current.
    QTest::addRow("list: the first match decides")
        << QByteArray("Elsewhere:TestDesk") << QStringList{"only-elsewhere", "only-test", "plain"};
    // "testdesk" matches neither TestDesk list, so the result is the same as with no current
    // desktop.
    QTest::addRow("names are case-sensitive") << QByteArray("testdesk") << QStringList{"not-test", "plain"};
}

// Each entry's Name equals its file's base name, so the sorted names show which entries were
// shown.
void TestInstalledApplications::shownOnDesktop()
{
    QFETCH(QByteArray, currentDesktop);
    QFETCH(QStringList, shown);
    DesktopEntryTree tree;
    using T = DesktopEntryTree;
    QVERIFY(tree.write("first/applications/plain.desktop", T::entry("plain", "sh")));
    QVERIFY(tree.write("first/applications/only-test.desktop",
                       T::entry("only-test", "sh", "OnlyShowIn=TestDesk;\n")));
    QVERIFY(tree.write("first/applications/only-elsewhere.desktop",
                       T::entry("only-elsewhere", "sh", "OnlyShowIn=Other;Elsewhere;\n")));
    QVERIFY(tree.write("first/applications/not-test.desktop",
                       T::entry("not-test", "sh", "NotShowIn=TestDesk;\n")));
    // Shown in TestDesk, not in Elsewhere: with both current, the one named first decides.
    QVERIFY(tree.write("first/applications/both.desktop",
                       T::entry("both-first-decides", "sh", "OnlyShowIn=TestDesk;\nNotShowIn=Elsewhere;\n")));
    // An empty QByteArray here is the "no current desktop" row.
    tree.point(currentDesktop);
    QStringList names;
    for (const InstalledApplication &application : InstalledApplications::scan())
        names << application.name;
    names.sort();
    QCOMPARE(names, shown);
}

// The expected folders are the applications folders only. The paths under /data need not exist,
// because applicationDirectories only builds the list.
void TestInstalledApplications::directories_data()
{
    QTest::addColumn<QByteArray>("dataHome"); // "-": unset
    QTest::addColumn<QByteArray>("dataDirs");
    QTest::addColumn<QStringList>("expected"); // "~" stands for the home folder

    const QStringList defaults = {"~/.local/share/applications", "/usr/local/share/applications",
                                  "/usr/share/applications"};
    QTest::addRow("both unset") << QByteArray("-") << QByteArray("-") << defaults;
    // An empty value behaves like an unset one and gives the defaults.
    QTest::addRow("both empty") << QByteArray("") << QByteArray("") << defaults;
    // The trailing slash of "/data/b/" does not reach the result: it becomes
    // "/data/b/applications".
    QTest::addRow("set") << QByteArray("/data/home") << QByteArray("/data/a:/data/b/")
                         << QStringList{"/data/home/applications", "/data/a/applications",
                                        "/data/b/applications"};
    // A relative XDG_DATA_HOME falls back to the home default. In XDG_DATA_DIRS the relative and
    // empty parts are dropped, and the one absolute part left replaces the system defaults.
    QTest::addRow("relative and empty parts are ignored")
        << QByteArray("relative/home") << QByteArray("relative::/data/a")
        << QStringList{"~/.local/share/applications", "/data/a/applications"};
    // /data/a is named as the data home and twice in XDG_DATA_DIRS. It is kept once, at its first
    // place, so /data/b follows it.
    QTest::addRow("a folder named twice is read once")
        << QByteArray("/data/a") << QByteArray("/data/a:/data/b:/data/a")
        << QStringList{"/data/a/applications", "/data/b/applications"};
}

void TestInstalledApplications::directories()
{
    QFETCH(QByteArray, dataHome);
    QFETCH(QByteArray, dataDirs);
    QFETCH(QStringList, expected);
    // Lets a row unset a variable as well as set it, since unset and empty are separate cases.
    const auto set = [](const char *name, const QByteArray &value) {
        if (value == "-")
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set("XDG_DATA_HOME", dataHome);
    set("XDG_DATA_DIRS", dataDirs);
    // Turns "~" at the start of a path into the real home folder. The anchor keeps a "~" inside a
    // path unchanged.
    expected.replaceInStrings(QRegularExpression("^~"), QDir::homePath());
    // Compares the whole list in order, which is also the order the scan uses when deciding which
    // folder owns an ID.
    QCOMPARE(InstalledApplications::applicationDirectories(), expected);
}

void TestInstalledApplications::missingFolders()
{
    DesktopEntryTree tree;
    QVERIFY(tree.write("second/applications/only.desktop", DesktopEntryTree::entry("Only", "sh")));
    // A missing applications folder is skipped rather than ending the scan, so second's entry is
    // still found.
    tree.point(); // home and first have no applications folder
    const QList<InstalledApplication> applications = InstalledApplications::scan();
    QCOMPARE(applications.size(), 1);
    QCOMPARE(applications.first().id, "only.desktop");
}

// The walk sees sub directly and again through alias, giving sub-app.desktop and
// alias-app.desktop. If sub/loop were followed, IDs such as sub-loop-sub-app.desktop would appear,
// and the exact comparison below would fail.
void TestInstalledApplications::linkedFolderLoop()
{
    DesktopEntryTree tree;
    QVERIFY(tree.write("first/applications/sub/app.desktop", DesktopEntryTree::entry("App", "sh")));
    // A linked folder names its entries under its own name; a link back up the tree is not followed,
    // so the walk ends.
    QVERIFY(QFile::link(tree.path("first/applications"), tree.path("first/applications/sub/loop")));
    QVERIFY(QFile::link(tree.path("first/applications/sub"), tree.path("first/applications/alias")));
    tree.point();
    QStringList ids;
    for (const InstalledApplication &application : InstalledApplications::scan())
        ids << application.id;
    ids.sort();
    QCOMPARE(ids, QStringList({"alias-app.desktop", "sub-app.desktop"}));
}

// Nothing here needs a GUI, so the test runs without a display.
QTEST_GUILESS_MAIN(TestInstalledApplications)
#include "tst_installedapplications.moc"
