// SPDX-License-Identifier: GPL-3.0-or-later
#include "../support/LnkFile.h"
#include "desktop/DesktopEntry.h"
#include "desktop/ShortcutReader.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

// Tests ShortcutReader on Windows .lnk files, freedesktop .desktop entries and symbolic links, and
// tests DesktopEntry::joinArguments. initTestCase fills a temporary directory with links, folders
// and generated desktop entries, which later data functions reach through temp(). Static fixtures
// come from the test data folder through fixture(). The field tests share addFieldColumns and
// checkFields: each data row names a shortcut and the six values a fresh reader must report for
// it. Other tests check that reading is lazy and done once, that asking for the icon settles the
// icon location, that broken input yields empty fields, and how isShortcut classifies paths.
const QString Fixtures = QStringLiteral(PEXO_TEST_DATA_DIR "/shortcuts");

// Joins a name onto the shortcuts fixture folder; for example, fixture("red.png") gives
// PEXO_TEST_DATA_DIR/shortcuts/red.png.
QString fixture(const QString &name)
{
    return Fixtures + QLatin1Char('/') + name;
}

// The colour in the middle of an icon; the icon fixtures are single-colour squares.
QColor centreColour(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    // Integer halves pick the centre pixel, so a 32×32 icon is sampled at (16, 16). Because the
    // fixtures are flat squares, this one pixel tells which fixture icon was loaded.
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

class TestShortcutReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // QtTest runs each _data slot first and then the slot of the same name once for every row it
    // added.
    void lnk_data();
    void lnk();
    void desktop_data();
    void desktop();
    void symlink_data();
    void symlink();

    void localizedName_data();
    void localizedName();
    void joinArguments_data();
    void joinArguments();
    void longTexts();

    void constructorReadsNothing();
    void fileIsReadOnce();
    void iconSettlesLocation_data();
    void iconSettlesLocation();
    void badInput_data();
    void badInput();
    void isShortcut_data();
    void isShortcut();

private:
    void addFieldColumns();
    void checkFields();
    // Every path built here lies inside m_dir, so files made in initTestCase or in a data function
    // stay until the test object and its directory are destroyed.
    QString temp(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

void TestShortcutReader::initTestCase()
{
    // If the temporary directory could not be made, every temp() path would point nowhere, so the
    // whole run stops here.
    QVERIFY(m_dir.isValid());
    // Names of desktop entries are compared in their untranslated form unless a test asks otherwise.
    qputenv("LANGUAGE", "en_US");

    // folder.lnk is a real directory carrying a shortcut extension. It shows that the extension
    // alone does not make a shortcut in isShortcut and badInput.
    QVERIFY(QDir(m_dir.path()).mkdir("folder"));
    QVERIFY(QDir(m_dir.path()).mkdir("folder.lnk"));
    QVERIFY(QFile::link(fixture("red.png"), temp("to-file")));
    // The relative target is resolved against the link's own folder, so
    // folder/../shortcut-target.txt becomes temp("shortcut-target.txt"), as symlink_data expects.
    // That file is never created.
    QVERIFY(QFile::link("../shortcut-target.txt", temp("folder/relative")));
    // chain points at another link; symlink_data expects the reader to report temp("to-file"), one
    // level only, not red.png.
    QVERIFY(QFile::link(temp("to-file"), temp("chain")));
    QVERIFY(QFile::link(temp("missing-target"), temp("dangling")));
    QVERIFY(QFile::link(temp("folder"), temp("to-folder")));
    // A folder link with a dotted name; symlink_data expects its whole name "Music.old" as display
    // name. picture.link.png, a file link, loses only its last suffix.
    QVERIFY(QFile::link(temp("folder"), temp("Music.old")));
    QVERIFY(QFile::link(fixture("red.png"), temp("picture.link.png")));
    // A link named .desktop is expected to be read as the desktop entry it points to, giving
    // "Example Site" and the entry's URL.
    QVERIFY(QFile::link(fixture("link-url.desktop"), temp("named.desktop")));
    // Prefixes the group header and Type=Application so that every generated entry is an
    // application entry.
    const auto entry = [](const QByteArray &lines) { return "[Desktop Entry]\nType=Application\n" + lines; };
    // The Path= value contains a space; desktop_data expects it back unchanged as the working
    // directory.
    QVERIFY(writeBytes(temp("absolute-sh.desktop"),
                       entry("Name=Notes\nExec=/bin/sh -c \"exit 0\"\nPath=/home/user/My Documents\n"
                             "Icon=accessories-text-editor\n")));
    // Exec names red.png, which exists but is not a program; desktop_data expects all fields
    // empty.
    QVERIFY(writeBytes(temp("absolute-text.desktop"),
                       entry("Name=Text\nExec=" + fixture("red.png").toUtf8() + "\n")));
    // desktop_data expects the .svg suffix to be dropped here, leaving the theme name
    // "utilities-terminal", while the .jpg in the next entry is kept.
    QVERIFY(writeBytes(temp("icon-extension.desktop"),
                       entry("Name=Icon Extension\nExec=sh\nIcon=utilities-terminal.svg\n")));
    QVERIFY(writeBytes(temp("icon-jpeg.desktop"), entry("Name=Icon Jpeg\nExec=sh\nIcon=photo.jpg\n")));
    // Exec holds only spaces, so splitting it gives no program at all.
    QVERIFY(writeBytes(temp("exec-blank.desktop"), entry("Name=Blank\nExec=   \n")));
    // Exec holds only a field code; once the code is removed, nothing is left to run.
    QVERIFY(writeBytes(temp("exec-code.desktop"), entry("Name=Code\nExec=%f\n")));
    // The expected path for this link is the fixture's resolved target under the test data icons
    // folder. A relative .lnk path is therefore resolved from the real file's location, not from
    // the link's folder.
    QVERIFY(QFile::link(fixture("relative.lnk"), temp("relative.lnk")));
    // loop-a and loop-b point at each other; QFile::link accepts a target that does not exist yet.
    QVERIFY(QFile::link(temp("loop-b"), temp("loop-a")));
    QVERIFY(QFile::link(temp("loop-a"), temp("loop-b")));
    // A link to itself with a .lnk name, so it is tried both as a symbolic link and as a Windows
    // shortcut.
    QVERIFY(QFile::link(temp("loop.lnk"), temp("loop.lnk")));
}

// The column names must match the QFETCH names in checkFields, and every row must push its values
// in this order and with these types.
void TestShortcutReader::addFieldColumns()
{
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("workingDirectory");
    QTest::addColumn<QString>("iconLocation");
    QTest::addColumn<int>("iconIndex");
    QTest::addColumn<QString>("displayName");
}

void TestShortcutReader::checkFields()
{
    QFETCH(QString, shortcut);
    QFETCH(QString, path);
    QFETCH(QString, arguments);
    QFETCH(QString, workingDirectory);
    QFETCH(QString, iconLocation);
    QFETCH(int, iconIndex);
    QFETCH(QString, displayName);

    // A fresh reader for each row, so no cached result carries over from one row to the next.
    ShortcutReader reader(shortcut);
    QCOMPARE(reader.path(), path);
    QCOMPARE(reader.arguments(), arguments);
    QCOMPARE(reader.workingDirectory(), workingDirectory);
    QCOMPARE(reader.iconLocation(), iconLocation);
    QCOMPARE(reader.iconIndex(), iconIndex);
    QCOMPARE(reader.displayName(), displayName);
}

void TestShortcutReader::lnk_data()
{
    addFieldColumns();
    // Environment variables stay unexpanded in both the target and the working directory. The
    // display name is the file's base name without .lnk.
    QTest::addRow("environment variable target")
        << fixture("environment-target.lnk") << "%SystemRoot%\\notepad.exe" << QString()
        << "%HOMEDRIVE%%HOMEPATH%" << QString() << 0 << "environment-target";
    QTest::addRow("arguments and working directory")
        << fixture("arguments.lnk") << "C:\\Program Files\\Tööls\\app.exe"
        << "--open \"C:\\My Files\\report.txt\" -v"
        << "C:\\Users\\Public\\Work Files" << QString() << 0 << "arguments";
    QTest::addRow("icon 5 of a library")
        << fixture("icon-library.lnk") << "C:\\Tools\\app.exe" << QString() << QString()
        << "C:\\Windows\\System32\\shell32.dll" << 5 << "icon-library";
    // The negative index is reported as stored here; iconSettlesLocation shows a negative index
    // settling to icon 0 only once the icon is loaded.
    QTest::addRow("negative icon index")
        << fixture("negative-icon.lnk") << "C:\\Tools\\app.exe" << QString() << QString()
        << "%ProgramFiles%\\Tools\\app.exe" << -101 << "negative-icon";
    // The expected path is absolute and cleaned, so any "." or ".." segments are resolved.
    QTest::addRow("relative path only")
        << fixture("relative.lnk") << QDir::cleanPath(PEXO_TEST_DATA_DIR "/icons/app.exe") << QString()
        << QString() << QString() << 0 << "relative";
    QTest::addRow("ANSI string data") << fixture("ansi.lnk") << "C:\\Café\\menu.exe"
                                      << "/carte crème"
                                      << "C:\\Café" << QString() << 0 << "ansi";
    // For a file that cannot be parsed, every field is empty but the display name still comes from
    // the file name.
    QTest::addRow("cut in half") << fixture("truncated.lnk") << QString() << QString() << QString()
                                 << QString() << 0 << "truncated";
    QTest::addRow("text file") << fixture("not-a-shortcut.lnk") << QString() << QString() << QString()
                               << QString() << 0 << "not-a-shortcut";
}

void TestShortcutReader::lnk()
{
    checkFields();
}

void TestShortcutReader::desktop_data()
{
    addFieldColumns();
    // Bare program names in Exec are expected to resolve through PATH, so the expected path is
    // whatever findExecutable finds on this machine.
    const QString sh = QStandardPaths::findExecutable("sh");
    const QString env = QStandardPaths::findExecutable("env");
    QVERIFY(!sh.isEmpty() && !env.isEmpty());

    // The expected arguments are the joined form that QProcess::splitCommand turns back into the
    // original argument list, so quotes inside an argument appear tripled.
    QTest::addRow("quoted arguments, Path=, theme icon")
        << fixture("quoted-arguments.desktop") << sh << "-c \"printf '%s\\n' \"\"\"hello   world\"\"\"\""
        << "/srv/shared work"
        << "utilities-terminal" << 0 << "Quoted Shell";
    // The expected string shows the name quoted for its space, a literal percent sign, an --icon
    // pair and, at the end, the entry's own path.
    QTest::addRow("field codes")
        << fixture("field-codes.desktop") << env
        << "\"--title=Field Codes\" 100% --icon /usr/share/pixmaps/field-codes.png " +
               fixture("field-codes.desktop")
        << QString() << "/usr/share/pixmaps/field-codes.png" << 0 << "Field Codes";
    // An absolute program that exists is reported as written, /bin/sh, and is not looked up again
    // through PATH.
    QTest::addRow("absolute program that exists") << temp("absolute-sh.desktop") << "/bin/sh"
                                                  << "-c \"exit 0\""
                                                  << "/home/user/My Documents"
                                                  << "accessories-text-editor" << 0 << "Notes";
    // A rejected entry reports no fields, and its display name falls back to the file's base name
    // rather than its Name= value.
    QTest::addRow("absolute program missing") << fixture("absolute-program.desktop") << QString() << QString()
                                              << QString() << QString() << 0 << "absolute-program";
    QTest::addRow("absolute program not executable")
        << temp("absolute-text.desktop") << QString() << QString() << QString() << QString() << 0
        << "absolute-text";
    QTest::addRow("theme icon named with its extension")
        << temp("icon-extension.desktop") << sh << QString() << QString() << "utilities-terminal" << 0
        << "Icon Extension";
    QTest::addRow("icon file without a folder keeps a foreign extension")
        << temp("icon-jpeg.desktop") << sh << QString() << QString() << "photo.jpg" << 0 << "Icon Jpeg";
    QTest::addRow("Exec splits to nothing") << temp("exec-blank.desktop") << QString() << QString()
                                            << QString() << QString() << 0 << "exec-blank";
    QTest::addRow("Exec only a field code")
        << temp("exec-code.desktop") << QString() << QString() << QString() << QString() << 0 << "exec-code";
    // For a link entry, the URL takes the place of the program path and there are no arguments.
    QTest::addRow("link to a web page") << fixture("link-url.desktop") << "https://example.org/docs?page=1"
                                        << QString() << QString() << "web-browser" << 0 << "Example Site";
    QTest::addRow("link to a local file") << fixture("link-file.desktop") << "/usr/share/doc/manual book.pdf"
                                          << QString() << QString() << QString() << 0 << "Manual";
    // Entries that are hidden, whose TryExec or program is missing, that are not valid UTF-8 or
    // not an application are all expected to be rejected in the same way.
    QTest::addRow("hidden") << fixture("hidden.desktop") << QString() << QString() << QString() << QString()
                            << 0 << "hidden";
    QTest::addRow("TryExec missing") << fixture("tryexec-missing.desktop") << QString() << QString()
                                     << QString() << QString() << 0 << "tryexec-missing";
    QTest::addRow("program missing") << fixture("missing-program.desktop") << QString() << QString()
                                     << QString() << QString() << 0 << "missing-program";
    QTest::addRow("invalid UTF-8") << fixture("invalid-utf8.desktop") << QString() << QString() << QString()
                                   << QString() << 0 << "invalid-utf8";
    QTest::addRow("unterminated quote") << fixture("unterminated-quote.desktop") << QString() << QString()
                                        << QString() << QString() << 0 << "unterminated-quote";
    QTest::addRow("directory entry") << fixture("directory-type.desktop") << QString() << QString()
                                     << QString() << QString() << 0 << "directory-type";
}

void TestShortcutReader::desktop()
{
    checkFields();
}

void TestShortcutReader::symlink_data()
{
    addFieldColumns();
    QTest::addRow("to a file") << temp("to-file") << fixture("red.png") << QString() << QString() << QString()
                               << 0 << "to-file";
    // The reported path is absolute, though the link stores a relative one.
    QTest::addRow("relative target") << temp("folder/relative") << temp("shortcut-target.txt") << QString()
                                     << QString() << QString() << 0 << "relative";
    QTest::addRow("to another link") << temp("chain") << temp("to-file") << QString() << QString()
                                     << QString() << 0 << "chain";
    // A dangling link still reports its target, while a loop in the rows below reports nothing.
    QTest::addRow("dangling") << temp("dangling") << temp("missing-target") << QString() << QString()
                              << QString() << 0 << "dangling";
    QTest::addRow("to a folder") << temp("to-folder") << temp("folder") << QString() << QString() << QString()
                                 << 0 << "to-folder";
    QTest::addRow("to a folder, dotted name")
        << temp("Music.old") << temp("folder") << QString() << QString() << QString() << 0 << "Music.old";
    QTest::addRow("to a file, dotted name") << temp("picture.link.png") << fixture("red.png") << QString()
                                            << QString() << QString() << 0 << "picture.link";
    QTest::addRow("named .desktop") << temp("named.desktop") << "https://example.org/docs?page=1" << QString()
                                    << QString() << "web-browser" << 0 << "Example Site";
    QTest::addRow("named .lnk, relative target")
        << temp("relative.lnk") << QDir::cleanPath(PEXO_TEST_DATA_DIR "/icons/app.exe") << QString()
        << QString() << QString() << 0 << "relative";
    QTest::addRow("loop") << temp("loop-a") << QString() << QString() << QString() << QString() << 0
                          << "loop-a";
    // The .lnk suffix is removed from the display name even though the file is a symbolic link.
    QTest::addRow("loop named .lnk") << temp("loop.lnk") << QString() << QString() << QString() << QString()
                                     << 0 << "loop";
}

void TestShortcutReader::symlink()
{
    checkFields();
}

void TestShortcutReader::localizedName_data()
{
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<QString>("name");
    QTest::addRow("de") << QByteArray("de") << "Zitierte Shell";
    // A country-qualified locale with an encoding falls back to the bare language; plain "fr" has
    // no translation and gets the untranslated name.
    QTest::addRow("de_AT falls back to de") << QByteArray("de_AT.UTF-8") << "Zitierte Shell";
    QTest::addRow("fr_FR") << QByteArray("fr_FR.UTF-8") << "Shell cité";
    QTest::addRow("fr has no translation") << QByteArray("fr") << "Quoted Shell";
    // LANGUAGE may hold a colon-separated list; the first language that has a translation wins.
    QTest::addRow("first language of a list") << QByteArray("fr_FR:de") << "Shell cité";
    QTest::addRow("second language of a list") << QByteArray("it:de") << "Zitierte Shell";
}

void TestShortcutReader::localizedName()
{
    QFETCH(QByteArray, language);
    QFETCH(QString, name);
    const QByteArray previous = qgetenv("LANGUAGE");
    qputenv("LANGUAGE", language);
    ShortcutReader reader(fixture("quoted-arguments.desktop"));
    // The name is read before LANGUAGE is restored, because the reader reads its file only on
    // first request.
    const QString displayName = reader.displayName();
    // Restored before QCOMPARE, because a failing QCOMPARE returns from the function and would
    // otherwise leave the changed language in place for later tests.
    qputenv("LANGUAGE", previous);
    QCOMPARE(displayName, name);
}

void TestShortcutReader::joinArguments_data()
{
    QTest::addColumn<QStringList>("argv");
    QTest::addRow("plain") << QStringList{"-v", "--name=x", "file.txt"};
    // The rows stress whitespace, embedded and edge quotes, shell metacharacters and non-ASCII
    // text, the cases where joining and splitting could disagree.
    QTest::addRow("spaces") << QStringList{"a b", "  leading", "trailing  ", "tab\there"};
    QTest::addRow("quote inside") << QStringList{"say \"hi\" now", "a\"b"};
    QTest::addRow("quote at the ends") << QStringList{"\"start", "end\"", "\"both\"", "\" \""};
    QTest::addRow("only quotes") << QStringList{"\"", "\"\"", "\"\"\"", "\"\"\"\""};
    QTest::addRow("quotes around spaces") << QStringList{"\" a", "b \"", "\"\" \"\""};
    QTest::addRow("shell characters") << QStringList{"$HOME", "`x`", "a\\b", "'single'", "100%"};
    QTest::addRow("non-ASCII") << QStringList{"Grüße", "日本 語"};
}

void TestShortcutReader::joinArguments()
{
    QFETCH(QStringList, argv);
    // Round trip: joining must produce a string that QProcess::splitCommand splits back into
    // exactly the original list.
    QCOMPARE(QProcess::splitCommand(DesktopEntry::joinArguments(argv)), argv);
}

void TestShortcutReader::longTexts()
{
    // Windows takes at most 259 characters of each value; this reader takes them whole.
    const QString folder = "C:\\" + QString(300, QLatin1Char('d'));
    // The arguments run to 1006 characters, well past the 259-character figure above.
    const QString arguments = QString(1000, QLatin1Char('a')) + " --end";
    LnkContents contents;
    contents.localBasePath = (folder + "\\app.exe").toStdU16String();
    contents.workingDirectory = folder.toStdU16String();
    contents.arguments = arguments.toStdU16String();
    QVERIFY(writeLnkFile(temp("long.lnk"), contents));
    ShortcutReader lnk(temp("long.lnk"));
    QCOMPARE(lnk.path(), folder + "\\app.exe");
    QCOMPARE(lnk.workingDirectory(), folder);
    QCOMPARE(lnk.arguments(), arguments);

    const QString longArgument = QString(600, QLatin1Char('x'));
    // The trailing %f field code is expected to vanish, so the arguments equal the 600-character
    // argument alone.
    QVERIFY(writeBytes(temp("long.desktop"), "[Desktop Entry]\nType=Application\nName=Long\nExec=sh " +
                                                 longArgument.toUtf8() + " %f\nPath=/" +
                                                 longArgument.toUtf8() + "\n"));
    ShortcutReader desktop(temp("long.desktop"));
    QCOMPARE(desktop.arguments(), longArgument);
    QCOMPARE(desktop.workingDirectory(), "/" + longArgument);
}

void TestShortcutReader::constructorReadsNothing()
{
    // The reader made before its file exists sees the file written afterwards.
    const QString path = temp("later.desktop");
    // Ensures the file is absent when the reader is built, so any value read must come from the
    // copy made afterwards.
    QFile::remove(path);
    ShortcutReader reader(path);
    QVERIFY(QFile::copy(fixture("quoted-arguments.desktop"), path));
    QCOMPARE(reader.path(), QStandardPaths::findExecutable("sh"));
    QCOMPARE(reader.displayName(), "Quoted Shell");
}

void TestShortcutReader::fileIsReadOnce()
{
    const QString path = temp("once.lnk");
    QFile::remove(path);
    QVERIFY(QFile::copy(fixture("arguments.lnk"), path));
    ShortcutReader reader(path);
    QCOMPARE(reader.path(), "C:\\Program Files\\Tööls\\app.exe");
    // Removal after the first access. The arguments and working directory, not yet asked for, must
    // still come from the first reading.
    QVERIFY(QFile::remove(path));
    // Everything comes from the first reading, including values not asked for before the removal.
    QCOMPARE(reader.path(), "C:\\Program Files\\Tööls\\app.exe");
    QCOMPARE(reader.arguments(), "--open \"C:\\My Files\\report.txt\" -v");
    QCOMPARE(reader.workingDirectory(), "C:\\Users\\Public\\Work Files");

    // A reader whose first reading found nothing does not read again once the file appears.
    ShortcutReader empty(path);
    QCOMPARE(empty.path(), QString());
    QVERIFY(QFile::copy(fixture("arguments.lnk"), path));
    QCOMPARE(empty.path(), QString());
    QCOMPARE(empty.arguments(), QString());
}

void TestShortcutReader::iconSettlesLocation_data()
{
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QColor>("colour"); // invalid: no icon
    QTest::addColumn<QString>("locationAfterIcon");

    // After loading, the icon location is expected to become "path:index". For example, index 5
    // gives library + ":5".
    const QString library = fixture("six-icons.dll");
    LnkContents contents;
    contents.localBasePath = u"C:\\Tools\\app.exe";
    contents.iconLocation = library.toStdU16String();
    contents.iconIndex = 5;
    QVERIFY(writeLnkFile(temp("library-5.lnk"), contents));
    QTest::addRow("icon 5 of a library") << temp("library-5.lnk") << QColor(Qt::magenta) << library + ":5";

    // The same contents are reused with only the index changed; a negative index is expected to
    // settle to icon 0, here a red icon.
    contents.iconIndex = -7;
    QVERIFY(writeLnkFile(temp("library-negative.lnk"), contents));
    QTest::addRow("negative index is icon 0")
        << temp("library-negative.lnk") << QColor(Qt::red) << library + ":0";

    LnkContents target;
    target.localBasePath = fixture("red.png").toStdU16String();
    QVERIFY(writeLnkFile(temp("target-icon.lnk"), target));
    // With no icon location, the icon comes from the target itself, and the location settles to
    // the target path with ":0".
    QTest::addRow("target's first icon")
        << temp("target-icon.lnk") << QColor(Qt::red) << fixture("red.png") + ":0";

    LnkContents noIcon;
    noIcon.localBasePath = u"C:\\Tools\\app.exe";
    noIcon.iconLocation = fixture("quoted-arguments.desktop").toStdU16String();
    noIcon.iconIndex = 2;
    QVERIFY(writeLnkFile(temp("text-icon.lnk"), noIcon));
    // The named file holds no icons, so no icon loads and the location stays as written, without
    // an index.
    QTest::addRow("icon file without icons")
        << temp("text-icon.lnk") << QColor() << fixture("quoted-arguments.desktop");
    QTest::addRow("named library missing")
        << fixture("icon-library.lnk") << QColor() << "C:\\Windows\\System32\\shell32.dll";
    // This shortcut names no icon and its target does not exist here, so both the icon and the
    // location stay empty.
    QTest::addRow("target missing, no icon named") << fixture("arguments.lnk") << QColor() << QString();

    QVERIFY(
        writeBytes(temp("icon-file.desktop"), "[Desktop Entry]\nType=Application\nName=Blue\nExec=sh\nIcon=" +
                                                  fixture("blue.ico").toUtf8() + "\n"));
    QTest::addRow("desktop entry naming an icon file")
        << temp("icon-file.desktop") << QColor(Qt::blue) << fixture("blue.ico") + ":0";
    // A symbolic link takes its icon from its target, like a .lnk without an icon location.
    QTest::addRow("symbolic link") << temp("to-file") << QColor(Qt::red) << fixture("red.png") + ":0";
    QTest::addRow("not a shortcut") << fixture("not-a-shortcut.lnk") << QColor() << QString();
}

void TestShortcutReader::iconSettlesLocation()
{
    QFETCH(QString, shortcut);
    QFETCH(QColor, colour);
    QFETCH(QString, locationAfterIcon);

    ShortcutReader reader(shortcut);
    const QPixmap icon = reader.icon();
    // An invalid colour in the row means no icon is expected, so the pixmap must be null exactly
    // in those rows.
    QCOMPARE(icon.isNull(), !colour.isValid());
    if (colour.isValid())
        QCOMPARE(centreColour(icon), colour);
    QCOMPARE(reader.iconLocation(), locationAfterIcon);
    // Asked again, the settled location and the cached icon stay.
    QCOMPARE(reader.iconLocation(), locationAfterIcon);
    // An equal cacheKey shows the same pixmap is returned, not a newly loaded one.
    QCOMPARE(reader.icon().cacheKey(), icon.cacheKey());
}

void TestShortcutReader::badInput_data()
{
    QTest::addColumn<QString>("shortcut");

    QVERIFY(writeBytes(temp("empty.lnk"), QByteArray()));
    QVERIFY(writeBytes(temp("empty.desktop"), QByteArray()));
    // Opening a FIFO for reading waits for a writer, so this row passes only if the reader returns
    // without one.
    QVERIFY(::mkfifo(QFile::encodeName(temp("pipe.desktop")).constData(), 0600) == 0);

    // A good shortcut followed by more bytes than any shortcut has: refused before liblnk sees it.
    QFile good(fixture("arguments.lnk"));
    QVERIFY(good.open(QIODevice::ReadOnly));
    // 2 MiB of zero bytes are appended after a valid shortcut, so only the size marks this file as
    // bad.
    QVERIFY(writeBytes(temp("oversized.lnk"), good.readAll() + QByteArray(2 * 1024 * 1024, '\0')));

    QTest::addRow(".lnk cut in half") << fixture("truncated.lnk");
    QTest::addRow(".lnk claiming more data than it has") << fixture("overlong-read.lnk");
    QTest::addRow(".lnk claiming a 4 GiB LinkInfo") << fixture("huge-linkinfo.lnk");
    QTest::addRow("text named .lnk") << fixture("not-a-shortcut.lnk");
    QTest::addRow("oversized .lnk") << temp("oversized.lnk");
    QTest::addRow("invalid UTF-8") << fixture("invalid-utf8.desktop");
    QTest::addRow("unterminated quote") << fixture("unterminated-quote.desktop");
    QTest::addRow("symbolic link loop") << temp("loop-a");
    QTest::addRow("directory") << m_dir.path();
    QTest::addRow("directory named .lnk") << temp("folder.lnk");
    QTest::addRow("missing file") << temp("missing.lnk");
    QTest::addRow("empty .lnk") << temp("empty.lnk");
    QTest::addRow("empty .desktop") << temp("empty.desktop");
    QTest::addRow("named pipe") << temp("pipe.desktop");
    // An empty path must behave like any other unreadable input.
    QTest::addRow("empty path") << QString();
}

void TestShortcutReader::badInput()
{
    QFETCH(QString, shortcut);
    ShortcutReader reader(shortcut);
    // The icon is asked for first, so the reader's first reading happens through icon() in these
    // rows.
    QVERIFY(reader.icon().isNull());
    QCOMPARE(reader.path(), QString());
    QCOMPARE(reader.arguments(), QString());
    QCOMPARE(reader.workingDirectory(), QString());
    QCOMPARE(reader.iconLocation(), QString());
}

void TestShortcutReader::isShortcut_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("shortcut");
    // The contents do not matter here; the upper-case .LNK row checks that the extension is
    // matched without regard to case.
    QVERIFY(writeBytes(temp("UPPER.LNK"), "x"));
    QTest::addRow(".lnk") << fixture("arguments.lnk") << true;
    QTest::addRow(".LNK") << temp("UPPER.LNK") << true;
    QTest::addRow(".desktop") << fixture("link-url.desktop") << true;
    QTest::addRow("symbolic link") << temp("to-file") << true;
    // A link counts as a shortcut even when its target is missing or is a folder.
    QTest::addRow("dangling link") << temp("dangling") << true;
    QTest::addRow("link to a folder") << temp("to-folder") << true;
    QTest::addRow("plain file") << fixture("red.png") << false;
    QTest::addRow("folder named .lnk") << temp("folder.lnk") << false;
    QTest::addRow("plain folder") << temp("folder") << false;
    // The name ends in "lnk" without a dot, and the file is never created; it must not count as a
    // shortcut.
    QTest::addRow("name ending in lnk") << temp("notalnk") << false;
}

void TestShortcutReader::isShortcut()
{
    QFETCH(QString, path);
    QFETCH(bool, shortcut);
    QCOMPARE(ShortcutReader::isShortcut(path), shortcut);
}

// The test class is declared in this source file, so its moc output must be included here for
// Q_OBJECT to link.
QTEST_MAIN(TestShortcutReader)
#include "tst_shortcutreader.moc"
