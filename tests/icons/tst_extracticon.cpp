// SPDX-License-Identifier: GPL-3.0-or-later
#include "icons/extractIcon.h"
#include "store/RunItem.h"

#include <QFile>
#include <QIcon>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Fixture folder under the test data directory set by the build; initTestCase also points the icon
// theme search at its theme subfolder.
const QString IconDir = QStringLiteral(PEXO_TEST_DATA_DIR "/icons");

// Every message text logged while a test runs, filled by recordMessage once initTestCase installs
// it and emptied by init before each row, so a row's expected message count sees only its own
// calls.
QStringList g_messages;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages.append(message);
}

// Colours the fixture script paints with.
const QColor Red(0xd0, 0x30, 0x30);
const QColor Green(0x30, 0xa0, 0x30);
const QColor Blue(0x30, 0x50, 0xd0);
const QColor Yellow(0xe0, 0xc0, 0x20);
const QColor Magenta(0xc0, 0x30, 0xc0);
const QColor Cyan(0x30, 0xc0, 0xc0);
const QColor Orange(0xe0, 0x70, 0x20);

// True when every channel, alpha included, is within `tolerance`; with 16, Green (0x30, 0xa0,
// 0x30, 255) still matches a sampled (0x38, 0x98, 0x30, 255).
bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

// Raw pixel bytes after converting to ARGB32, so two pixmaps compare by content even when they
// came from different image formats.
QByteArray imageBytes(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    return QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
}

} // namespace

// Drives extractIcon, iconCount and storedIcon against fixture files, the fixture theme and files
// made in a temporary folder.
class TestExtractIcon : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void extract_data();
    void extract();
    void count_data();
    void count();
    void groupCountMatchesWrestool();
    void everyGroupIsItsOwnIcon();
    void longPath();
    void hugeFileIsNotRead();
    void updateIcon_data();
    void updateIcon();

private:
    // Holds the text file, the renamed copies, the long-path tree and the huge file; every test
    // function writes into it.
    QTemporaryDir m_temp;
    QString m_textFile;
};

// The text fixture is written here so the "text file" row can point at a file that exists but
// holds no picture; the theme settings let bare names such as pexo-test-icon resolve.
void TestExtractIcon::initTestCase()
{
    QVERIFY(m_temp.isValid());
    m_textFile = m_temp.filePath("notes.txt");
    QFile text(m_textFile);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("Just some notes, no picture in here.\n");
    text.close();
    QIcon::setThemeSearchPaths({IconDir + "/theme"});
    QIcon::setThemeName("pexo-test");
    qInstallMessageHandler(recordMessage);
}

// Runs before each test function and before each data row, which keeps message counts per row.
void TestExtractIcon::init()
{
    g_messages.clear();
}

void TestExtractIcon::cleanupTestCase()
{
    qInstallMessageHandler(nullptr);
}

// A null result with messages 0 (index past end, empty path, negative index) must fail silently;
// only rows with 1 expect the single failure message.
void TestExtractIcon::extract_data()
{
    QTest::addColumn<QString>("path");   // relative to the fixture folder unless absolute or a theme name
    QTest::addColumn<QString>("copyAs"); // when set, the fixture is read from a copy of this name
    QTest::addColumn<int>("index");
    QTest::addColumn<QColor>("colour");  // at (16, 10); invalid: a null pixmap is expected
    QTest::addColumn<int>("lowerAlpha"); // alpha at (16, 26) where the drawing is half transparent; -1: skip
    QTest::addColumn<int>("messages");

    QTest::addRow("ico: 32x32 true colour wins") << "sizes.ico"
                                                 << "" << 0 << Green << 128 << 0;
    QTest::addRow("ico: PNG-compressed entry") << "vista.ico"
                                               << "" << 0 << Cyan << 128 << 0;
    QTest::addRow("ico: 16x16 only, scaled up") << "small.ico"
                                                << "" << 0 << Orange << 128 << 0;
    // sizes.ico is one icon with several sizes inside, so index 1 is already past the end, as the
    // count test's 1 for it also shows.
    QTest::addRow("ico: index past end") << "sizes.ico"
                                         << "" << 1 << QColor() << -1 << 0;
    QTest::addRow("png: not square") << "image.png"
                                     << "" << 0 << Magenta << -1 << 0;
    QTest::addRow("svg") << "image.svg"
                         << "" << 0 << Blue << 128 << 0;
    QTest::addRow("bmp") << "image.bmp"
                         << "" << 0 << Blue << -1 << 0;
    QTest::addRow("jpeg") << "image.jpg"
                          << "" << 0 << Blue << -1 << 0;
    QTest::addRow("xpm") << "image.xpm"
                         << "" << 0 << Blue << -1 << 0;
    // The index counts resource groups in the order the library stores them, named groups before
    // numbered ones, so group id 5 is index 3 and id 7 is index 4; an index never names a group
    // id.
    QTest::addRow("pe64 dll: named group ALPHA") << "lib64.dll"
                                                 << "" << 0 << Green << 128 << 0;
    QTest::addRow("pe64 dll: named group BETA") << "lib64.dll"
                                                << "" << 1 << Cyan << 128 << 0;
    QTest::addRow("pe64 dll: id 2") << "lib64.dll"
                                    << "" << 2 << Blue << 128 << 0;
    QTest::addRow("pe64 dll: id 5") << "lib64.dll"
                                    << "" << 3 << Magenta << 128 << 0;
    QTest::addRow("pe64 dll: id 7") << "lib64.dll"
                                    << "" << 4 << Yellow << 128 << 0;
    QTest::addRow("pe64 dll: index past end") << "lib64.dll"
                                              << "" << 5 << QColor() << -1 << 0;
    QTest::addRow("pe64 exe") << "app64.exe"
                              << "" << 0 << Orange << 128 << 0;
    QTest::addRow("pe32 exe: id 1") << "app32.exe"
                                    << "" << 0 << Red << 128 << 0;
    QTest::addRow("pe32 exe: id 2, sizes") << "app32.exe"
                                           << "" << 1 << Green << 128 << 0;
    QTest::addRow("pe32 exe: id 3") << "app32.exe"
                                    << "" << 2 << Blue << 128 << 0;
    QTest::addRow("theme name") << "pexo-test-icon"
                                << "" << 0 << Orange << 128 << 0;
    QTest::addRow("theme name, index past end") << "pexo-test-icon"
                                                << "" << 1 << QColor() << -1 << 0;
    // copyAs gives the fixture a misleading name, so these rows pass only if the format is found
    // from the file's bytes rather than its suffix.
    QTest::addRow("content, not name: ico as .png") << "sizes.ico"
                                                    << "icon.png" << 0 << Green << 128 << 0;
    QTest::addRow("content, not name: dll as .ico") << "lib64.dll"
                                                    << "picture.ico" << 3 << Magenta << 128 << 0;
    QTest::addRow("content, not name: png as .exe") << "image.png"
                                                    << "program.exe" << 0 << Magenta << -1 << 0;
    QTest::addRow("empty path") << ""
                                << "" << 0 << QColor() << -1 << 0;
    QTest::addRow("negative index") << "sizes.ico"
                                    << "" << -1 << QColor() << -1 << 0;
    // TEXT is a marker that extract swaps for the text file made in initTestCase.
    QTest::addRow("text file") << "TEXT"
                               << "" << 0 << QColor() << -1 << 1;
    QTest::addRow("missing file") << "/nonexistent/folder/app.ico"
                                  << "" << 0 << QColor() << -1 << 1;
    QTest::addRow("unknown theme name") << "no-such-icon-anywhere"
                                        << "" << 0 << QColor() << -1 << 1;
    // A folder and a device exist but are not icon files: both must give a null pixmap and the
    // failure message.
    QTest::addRow("folder") << IconDir << "" << 0 << QColor() << -1 << 1;
    QTest::addRow("device") << "/dev/zero"
                            << "" << 0 << QColor() << -1 << 1;
}

void TestExtractIcon::extract()
{
    QFETCH(QString, path);
    QFETCH(QString, copyAs);
    QFETCH(int, index);
    QFETCH(QColor, colour);
    QFETCH(int, lowerAlpha);
    QFETCH(int, messages);

    // Only fixture-like names are joined to the fixture folder; theme names, the empty path,
    // absolute paths and IconDir itself pass through unchanged.
    if (path == "TEXT")
        path = m_textFile;
    else if (path.endsWith(".ico") || path.endsWith(".dll") || path.endsWith(".exe") ||
             path.startsWith("image."))
        path = path.startsWith('/') ? path : IconDir + '/' + path;
    // QFile::copy refuses to overwrite an existing file, hence the remove before copying into the
    // shared temporary folder.
    if (!copyAs.isEmpty()) {
        const QString copy = m_temp.filePath(copyAs);
        QFile::remove(copy);
        QVERIFY(QFile::copy(path, copy));
        path = copy;
    }

    const QPixmap pixmap = extractIcon(path, index);
    // Checking both the count of the failure text and the total size means no other message may
    // appear either.
    QCOMPARE(g_messages.count("Failed to extract icon!"), messages);
    QCOMPARE(g_messages.size(), messages);
    if (!colour.isValid()) {
        QVERIFY(pixmap.isNull());
        return;
    }
    QVERIFY(!pixmap.isNull());
    // Every source, a 16 x 16 entry, an SVG or a 48 x 24 PNG alike, comes out as 32 x 32 with an
    // alpha channel.
    QCOMPARE(pixmap.size(), QSize(32, 32));
    QVERIFY(pixmap.hasAlphaChannel());
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    const QColor centre = image.pixelColor(16, 10);
    QVERIFY2(near(centre, colour, 16), qPrintable(centre.name(QColor::HexArgb)));
    if (lowerAlpha >= 0) {
        // The corner is outside every fixture drawing, so it must be fully transparent.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QVERIFY2(qAbs(image.pixelColor(16, 26).alpha() - lowerAlpha) <= 16,
                 qPrintable(QString::number(image.pixelColor(16, 26).alpha())));
    }
    // Matches the PNG both under its own name and as its copy called program.exe.
    if (path.endsWith("image.png") || copyAs == "program.exe") {
        // 48 x 24 becomes 32 x 16, centred: transparent above and below.
        QCOMPARE(image.pixelColor(16, 3).alpha(), 0);
        // Scaling 48 x 24 by 32/48 gives 32 x 16, so rows 0 to 7 and 24 to 31 are empty: row 3 and
        // row 28 fall in them, row 16 in the picture.
        QCOMPARE(image.pixelColor(16, 28).alpha(), 0);
        QVERIFY(near(image.pixelColor(16, 16), Magenta, 16));
    }
}

// Counts are icons, not images: sizes.ico has several entries yet counts 1, while app32.exe has
// three groups.
void TestExtractIcon::count_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("expected");
    QTest::addRow("ico") << IconDir + "/sizes.ico" << 1;
    QTest::addRow("png") << IconDir + "/image.png" << 1;
    QTest::addRow("svg") << IconDir + "/image.svg" << 1;
    QTest::addRow("pe32") << IconDir + "/app32.exe" << 3;
    QTest::addRow("theme") << "pexo-test-icon" << 1;
    QTest::addRow("unknown theme") << "no-such-icon-anywhere" << 0;
    QTest::addRow("missing") << "/nonexistent/app.exe" << 0;
    QTest::addRow("empty") << "" << 0;
}

// iconCount must stay quiet even where it returns 0.
void TestExtractIcon::count()
{
    QFETCH(QString, path);
    QFETCH(int, expected);
    QCOMPARE(iconCount(path), expected);
    QVERIFY(g_messages.isEmpty());
}

// groups.txt holds one "name count" line per file; simplified drops the newline and extra spaces
// before the split.
void TestExtractIcon::groupCountMatchesWrestool()
{
    QFile list(IconDir + "/groups.txt");
    QVERIFY(list.open(QIODevice::ReadOnly | QIODevice::Text));
    int files = 0;
    while (!list.atEnd()) {
        const QList<QByteArray> fields = list.readLine().simplified().split(' ');
        QCOMPARE(fields.size(), 2);
        QCOMPARE(iconCount(IconDir + '/' + QString::fromLatin1(fields.at(0))), fields.at(1).toInt());
        ++files;
    }
    // Five lines expected, so an empty or shortened list cannot let the loop pass without checking
    // anything.
    QCOMPARE(files, 5);
}

// Distinct pixel bytes for every index show each index reaches a different group rather than one
// group repeated.
void TestExtractIcon::everyGroupIsItsOwnIcon()
{
    for (const QString &name : QStringList{"lib64.dll", "app32.exe", "many.dll"}) {
        const QString path = IconDir + '/' + name;
        const int count = iconCount(path);
        QSet<QByteArray> seen;
        for (int i = 0; i < count; ++i) {
            const QPixmap pixmap = extractIcon(path, i);
            QVERIFY2(!pixmap.isNull(), qPrintable(QString("%1:%2").arg(name).arg(i)));
            seen.insert(imageBytes(pixmap));
        }
        QCOMPARE(seen.size(), count);
    }
    QVERIFY(g_messages.isEmpty());
}

void TestExtractIcon::longPath()
{
    // Far beyond the 260 characters of a Windows path buffer.
    QString folder = m_temp.path();
    // Appends 42-character segments until the folder path is at least 400 characters long; mkpath
    // then makes every level.
    while (folder.size() < 400)
        folder += "/a-rather-long-folder-name-for-a-deep-tree";
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/sizes.ico";
    QVERIFY(QFile::copy(IconDir + "/sizes.ico", path));
    QVERIFY(!extractIcon(path, 0).isNull());
}

void TestExtractIcon::hugeFileIsNotRead()
{
    // A sparse 4 GB file that starts like an executable and like nothing at all: the readers look at
    // its header and stop, and no icon comes out.
    for (const QByteArray &start :
         {QByteArray("MZ"), QByteArray("\x00\x00\x01\x00\x01\x00", 6), QByteArray()}) {
        const QString path = m_temp.filePath("huge.bin");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(start);
        // 4 << 30 is 4294967296 bytes, one more than a 32-bit unsigned size can hold.
        QVERIFY(file.resize(qint64(4) << 30));
        file.close();
        // Cleared per variant, so the comparison sees exactly the one message from this variant's
        // call.
        g_messages.clear();
        QVERIFY(extractIcon(path, 0).isNull());
        QCOMPARE(g_messages, QStringList{"Failed to extract icon!"});
        QVERIFY(QFile::remove(path));
    }
}

// iconPath uses the "path:index" form; a missing index means 0, and ":9" is past lib64.dll's five
// groups.
void TestExtractIcon::updateIcon_data()
{
    QTest::addColumn<QString>("iconPath");
    QTest::addColumn<QColor>("colour");
    QTest::addRow("icon file with index") << IconDir + "/sizes.ico:0" << Green;
    QTest::addRow("icon file without index") << IconDir + "/vista.ico" << Cyan;
    QTest::addRow("library with index") << IconDir + "/lib64.dll:2" << Blue;
    QTest::addRow("library, index past end") << IconDir + "/lib64.dll:9" << QColor();
    QTest::addRow("theme name") << "pexo-test-icon" << Orange;
    QTest::addRow("empty") << "" << QColor();
}

void TestExtractIcon::updateIcon()
{
    QFETCH(QString, iconPath);
    QFETCH(QColor, colour);
    RunItem item;
    // Set before the new path so a null result from storedIcon must replace it.
    item.setIcon(QPixmap(8, 8)); // an earlier icon must not survive
    item.setIconPath(iconPath);
    // The icon is assigned even when storedIcon returns null, which is what the null rows check.
    item.setIcon(storedIcon(item.iconPath()));
    if (!colour.isValid()) {
        QVERIFY(item.icon().isNull());
        return;
    }
    // Kept for screens of twice the density, drawn at 32 x 32.
    QCOMPARE(item.icon().size(), QSize(64, 64));
    // 64 pixels at a device pixel ratio of 2 give 32 device-independent pixels.
    QCOMPARE(item.icon().deviceIndependentSize(), QSizeF(32, 32));
    // Pixel (32, 20) of the 64 x 64 image is (16, 10) of the 32 x 32 drawing, the spot extract
    // samples.
    QVERIFY(
        near(item.icon().toImage().convertToFormat(QImage::Format_ARGB32).pixelColor(32, 20), colour, 16));
}

// Builds a GUI application object, which QPixmap and QIcon need.
QTEST_MAIN(TestExtractIcon)
#include "tst_extracticon.moc"
