// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile and truncated input for the PE and icon-file readers: every case must give fewer icons or
// none, quietly, and never a garbled icon or a crash.
#include "icons/IcoIconReader.h"
#include "icons/IconImage.h"
#include "icons/PeIconReader.h"
#include "icons/extractIcon.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// Fixture folder under the test data directory set by the build.
const QString IconDir = QStringLiteral(PEXO_TEST_DATA_DIR "/icons");

// Every message text logged once initTestCase installs recordMessage; tests clear it just before
// the calls they check.
QStringList g_messages;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages.append(message);
}

// Returns an empty array when the file cannot be opened; initTestCase checks lib64.dll so a
// missing data folder fails early.
QByteArray fixture(const QString &name)
{
    QFile file(IconDir + '/' + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The reader receives the opened buffer through a unique_ptr and so owns it; readers here never
// touch files on disk.
template <typename Reader> std::unique_ptr<Reader> readerFor(const QByteArray &bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return std::make_unique<Reader>(std::move(buffer));
}

// Reads four little-endian bytes at `at` with no bounds check, so offsets must lie inside the
// intact fixture.
quint32 le32(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 le16(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
// `b` is taken by value, so each row starts from the unchanged fixture and patches can be nested.
QByteArray patched32(QByteArray b, qint64 at, quint32 value)
{
    qToLittleEndian<quint32>(value, b.data() + at);
    return b;
}
QByteArray patched16(QByteArray b, qint64 at, quint16 value)
{
    qToLittleEndian<quint16>(value, b.data() + at);
    return b;
}

// Where the parts of a known-good PE fixture lie, found the plain way, so that the tests can damage
// exactly one of them.
struct PeLayout
{
    // File offset of the COFF header, just past the four-byte signature.
    qint64 coff = 0;
    // File offset of the RVA field of the resource data directory.
    qint64 resourceDirectoryField = 0;
    // File offset of the section header whose range holds the resource root; stays 0 if none does.
    qint64 resourceSectionHeader = 0;
    // File offset of the resource root directory; all directory offsets are relative to it.
    qint64 root = 0;
    quint32 rootRva = 0;
    QByteArray bytes;

    explicit PeLayout(const QByteArray &file) : bytes(file)
    {
        // The dword at 0x3c gives the signature's offset; adding 4 skips the signature.
        coff = le32(bytes, 0x3c) + 4;
        // The optional header follows the 20-byte COFF header.
        const qint64 optional = coff + 20;
        // A 64-bit optional header (magic 0x20b) puts the data directories at 112 instead of 96;
        // adding 16 skips two 8-byte entries to the resource entry.
        resourceDirectoryField = optional + (le16(bytes, optional) == 0x20b ? 112 : 96) + 16;
        rootRva = le32(bytes, resourceDirectoryField);
        // The section table starts after the optional header, whose size sits at coff + 16.
        const qint64 sections = optional + le16(bytes, coff + 16);
        // Section headers are 40 bytes: virtual size at +8, virtual address at +12, raw data
        // offset at +20; the count sits at coff + 2.
        for (int i = 0; i < le16(bytes, coff + 2); ++i) {
            const qint64 header = sections + i * 40;
            const quint32 va = le32(bytes, header + 12);
            if (rootRva >= va && rootRva < va + le32(bytes, header + 8)) {
                resourceSectionHeader = header;
                // Root = raw offset plus distance into the section; with address 0x3000, raw
                // 0x1200 and rootRva 0x3000 it is 0x1200.
                root = le32(bytes, header + 20) + (rootRva - va);
            }
        }
    }
    // Valid only for RVAs in the resource section, as it reuses the root's RVA-to-file shift.
    qint64 fileOf(quint32 rva) const { return root + (rva - rootRva); }
    // The high bit marks a subdirectory; the low 31 bits are its offset from the root.
    qint64 directory(quint32 offset) const { return root + (offset & 0x7fffffff); }
    // File offset of the entry with `id` in the directory at file offset `dir`; -1 if absent.
    qint64 entry(qint64 dir, quint32 id) const
    {
        // Named and numbered entry counts sit at +12 and +14; the 8-byte entries follow from +16.
        const int n = le16(bytes, dir + 12) + le16(bytes, dir + 14);
        for (int i = 0; i < n; ++i) {
            // Named entries carry the high bit in this field, so a small numeric id never matches
            // one.
            if (le32(bytes, dir + 16 + i * 8) == id)
                return dir + 16 + i * 8;
        }
        return -1;
    }
    qint64 firstEntry(qint64 dir) const { return dir + 16; }
    // Top-level type ids: this file uses 14 for icon groups and 3 for icon images.
    qint64 typeEntry(quint32 type) const { return entry(root, type); }
    qint64 subdirectory(qint64 entryOffset) const { return directory(le32(bytes, entryOffset + 4)); }
    // The data entry of the first language of the resource whose name entry is at `nameEntry`.
    qint64 dataEntry(qint64 nameEntry) const
    {
        // A data entry's offset is taken from the first entry of the language level, relative to
        // the root.
        return root + le32(bytes, firstEntry(subdirectory(nameEntry)) + 4);
    }
    // Second-level entries are counted in stored order, the order the reader's indices follow.
    qint64 groupEntry(int index) const { return subdirectory(typeEntry(14)) + 16 + index * 8; }
    // The first field of a data entry is an RVA, turned into a file offset here.
    qint64 groupData(int index) const { return fileOf(le32(bytes, dataEntry(groupEntry(index)))); }
    // The RT_ICON id that a group's best entry names: the 32 x 32 one with the deepest colour.
    quint16 chosenIcon(int index) const
    {
        // A group holds a 6-byte header with the image count at +4, then 14-byte entries: width
        // byte at 0 (0 meaning 256), bit count at +6, image id at +12.
        const qint64 group = groupData(index);
        int best = -1;
        quint16 id = 0;
        for (int i = 0; i < le16(bytes, group + 4); ++i) {
            const qint64 e = group + 6 + i * 14;
            const int width = quint8(bytes.at(e)) ? quint8(bytes.at(e)) : 256;
            // Strict "greater" keeps the first of equally deep entries; with no 32-wide entry the
            // id stays 0.
            if (width == 32 && le16(bytes, e + 6) > best) {
                best = le16(bytes, e + 6);
                id = le16(bytes, e + 12);
            }
        }
        return id;
    }
    // Looks up the data entry of image `id` under the type-3 directory.
    qint64 iconDataEntry(quint16 id) const { return dataEntry(entry(subdirectory(typeEntry(3)), id)); }
    qint64 iconImage(quint16 id) const { return fileOf(le32(bytes, iconDataEntry(id))); }
};

// Every icon image of a PE file decoded on its own: what a group may fall back to.
QList<QImage> everyIconImage(const QByteArray &file)
{
    const PeLayout pe(file);
    QList<QImage> images;
    const qint64 icons = pe.subdirectory(pe.typeEntry(3));
    const int n = le16(file, icons + 12) + le16(file, icons + 14);
    for (int i = 0; i < n; ++i) {
        // The entry's low 16 bits are the image id.
        const quint16 id = quint16(le32(file, icons + 16 + i * 8));
        const qint64 data = pe.iconDataEntry(id);
        // The data entry holds the image's RVA and then its size.
        images.append(IconImage::decode(file.mid(pe.fileOf(le32(file, data)), le32(file, data + 4))));
    }
    return images;
}

QColor centreColour(const QImage &image)
{
    // Samples (16, 10), where the fixture drawings carry their colour.
    return image.convertToFormat(QImage::Format_ARGB32).pixelColor(16, 10);
}

bool near(const QColor &a, const QColor &b)
{
    // Alpha is ignored and the RGB differences are summed; 8 off in each channel gives 24 and
    // fails.
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 24;
}

} // namespace

// Feeds damaged copies of known-good PE and icon files to the readers through in-memory buffers,
// and checks ranking and depth helpers directly.
class TestIconReaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void hostilePe_data();
    void hostilePe();
    void truncatedPe_data();
    void truncatedPe();
    void hostileIco_data();
    void hostileIco();
    void truncatedIco();
    void rankingByImageHeader_data();
    void rankingByImageHeader();
    void ranking_data();
    void ranking();
    void depthFromImage_data();
    void depthFromImage();

private:
    QTemporaryDir m_temp;
};

void TestIconReaders::initTestCase()
{
    QVERIFY(m_temp.isValid());
    QVERIFY(!fixture("lib64.dll").isEmpty());
    qInstallMessageHandler(recordMessage);
}

void TestIconReaders::cleanupTestCase()
{
    qInstallMessageHandler(nullptr);
}

// Count 0 rows damage the file's headers and lose every icon; broken rows damage one group's
// structures; fallback rows damage only the group's chosen image.
void TestIconReaders::hostilePe_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("broken");   // icons that must come out null
    QTest::addColumn<QList<int>>("fallback"); // icons drawn from their group's next best image
    // every other icon unharmed

    const QByteArray good = fixture("lib64.dll");
    const PeLayout pe(good);
    const QList<int> none;
    const QList<int> all{0, 1, 2, 3, 4};
    // Guards that the layout walk found the resources, or the patch offsets below would be
    // meaningless.
    QVERIFY(pe.root > 0);
    QVERIFY(pe.typeEntry(14) > 0 && pe.typeEntry(3) > 0);

    QTest::addRow("intact") << good << 5 << none << none;
    // The dword at 0x3c now points far beyond the file.
    QTest::addRow("pe offset past the end") << patched32(good, 0x3c, 0xfffffff0) << 0 << none << none;
    QTest::addRow("pe signature damaged")
        << patched32(good, pe.coff - 4, 0x00004550 + 1) << 0 << none << none;
    QTest::addRow("65535 sections") << patched16(good, pe.coff + 2, 0xffff) << 0 << none << none;
    QTest::addRow("no sections") << patched16(good, pe.coff + 2, 0) << 0 << none << none;
    QTest::addRow("optional header past the end")
        << patched16(good, pe.coff + 16, 0xffff) << 0 << none << none;
    QTest::addRow("resources outside every section")
        << patched32(good, pe.resourceDirectoryField, 0x7fff0000) << 0 << none << none;
    QTest::addRow("resources at the top of the address space")
        << patched32(good, pe.resourceDirectoryField, 0xfffffff8) << 0 << none << none;
    QTest::addRow("resource section data outside the file")
        << patched32(good, pe.resourceSectionHeader + 20, 0xffff0000) << 0 << none << none;
    // Raw size far past the file with the virtual size zeroed must still give all five icons, as
    // the data themselves are in the file.
    QTest::addRow("resource section raw size beyond the file")
        << patched32(patched32(good, pe.resourceSectionHeader + 16, 0x7fffffff), pe.resourceSectionHeader + 8,
                     0)
        << 5 << none << none;
    QTest::addRow("root claims 65535 entries") << patched16(good, pe.root + 14, 0xffff) << 0 << none << none;
    // 0x80000000 is the subdirectory flag with offset 0, the root itself, so following it loops.
    QTest::addRow("icon groups loop back to the root")
        << patched32(good, pe.typeEntry(14) + 4, 0x80000000) << 0 << none << none;
    // Clearing the high bit makes the group-type entry look like a data entry.
    QTest::addRow("icon groups are a data entry")
        << patched32(good, pe.typeEntry(14) + 4, le32(good, pe.typeEntry(14) + 4) & 0x7fffffff) << 0 << none
        << none;
    QTest::addRow("group directory offset past the end")
        << patched32(good, pe.typeEntry(14) + 4, 0x80000000 | 0x7ffffff0) << 0 << none << none;

    // Group 0's language directory.
    const qint64 languages = pe.subdirectory(pe.groupEntry(0));
    // Its first language entry points back to that same directory.
    QTest::addRow("languages loop to themselves")
        << patched32(good, pe.firstEntry(languages) + 4, 0x80000000 | quint32(languages - pe.root)) << 5
        << QList<int>{0} << none;
    // Group 0's entry is given the offset of the directory that contains it.
    QTest::addRow("group loops to the group directory")
        << patched32(good, pe.groupEntry(0) + 4, le32(good, pe.typeEntry(14) + 4)) << 5 << QList<int>{0}
        << none;
    QTest::addRow("group loops to the root")
        << patched32(good, pe.groupEntry(0) + 4, 0x80000000) << 5 << QList<int>{0} << none;
    QTest::addRow("group data outside the file")
        << patched32(good, pe.dataEntry(pe.groupEntry(0)), 0x7ffffff0) << 5 << QList<int>{0} << none;
    QTest::addRow("group data size absurd")
        << patched32(good, pe.dataEntry(pe.groupEntry(0)) + 4, 0xffffffff) << 5 << QList<int>{0} << none;
    QTest::addRow("group claims 65535 images")
        << patched16(good, pe.groupData(0) + 4, 0xffff) << 5 << QList<int>{0} << none;
    QTest::addRow("group of no images")
        << patched16(good, pe.groupData(0) + 4, 0) << 5 << QList<int>{0} << none;
    // Walks group 1's 14-byte entries to the one naming its chosen image.
    qint64 chosenInBeta = pe.groupData(1) + 6;
    while (le16(good, chosenInBeta + 12) != pe.chosenIcon(1))
        chosenInBeta += 14;
    // No image has id 0x7777, so group 1 must fall back to its next best image.
    QTest::addRow("group names a missing image")
        << patched16(good, chosenInBeta + 12, 0x7777) << 5 << none << QList<int>{1};

    const quint16 green = pe.chosenIcon(0);
    const qint64 bitmap = pe.iconImage(green);
    QVERIFY(green != 0);
    // A header size of 40 confirms group 0's chosen image is a bitmap, so the bitmap field patches
    // below make sense.
    QCOMPARE(le32(good, bitmap), 40u);
    QTest::addRow("image outside the file")
        << patched32(good, pe.iconDataEntry(green), 0x7ffffff0) << 5 << none << QList<int>{0};
    QTest::addRow("image size absurd")
        << patched32(good, pe.iconDataEntry(green) + 4, 0xfffffff0) << 5 << none << QList<int>{0};
    // Bitmap header fields patched here: width at +4, height at +8, bit count at +14, colours used
    // at +32.
    QTest::addRow("bitmap width absurd")
        << patched32(good, bitmap + 4, 0x7fffffff) << 5 << none << QList<int>{0};
    QTest::addRow("bitmap height absurd")
        << patched32(good, bitmap + 8, 0x7ffffffe) << 5 << none << QList<int>{0};
    // Depth 8 is set first so the colour table count at +32 comes into play.
    QTest::addRow("bitmap colour table absurd")
        << patched32(patched16(good, bitmap + 14, 8), bitmap + 32, 0xffffffff) << 5 << none << QList<int>{0};
    QTest::addRow("bitmap header absurd")
        << patched32(good, bitmap, 0x00100000) << 5 << none << QList<int>{0};

    // Group 1's chosen image is a PNG; +16 reaches the width inside its first chunk.
    const qint64 png = pe.iconImage(pe.chosenIcon(1));
    QCOMPARE(good.mid(png + 1, 3), QByteArray("PNG"));
    QTest::addRow("png width absurd") << patched32(good, png + 16, 0xffffff7f) << 5 << none << QList<int>{1};
    // The icon-image type entry gets id 99, so groups still count five while no image can be
    // found.
    QTest::addRow("no icon images at all") << patched32(good, pe.typeEntry(3), 99) << 5 << all << none;
}

void TestIconReaders::hostilePe()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QFETCH(QList<int>, broken);
    QFETCH(QList<int>, fallback);

    const QByteArray good = fixture("lib64.dll");
    const auto intact = readerFor<PeIconReader>(good);
    // Reference images for the fallback check: a fallback must be one of these.
    const QList<QImage> images = everyIconImage(good);
    const auto reader = readerFor<PeIconReader>(bytes);
    QCOMPARE(reader->count(), count);
    for (int i = 0; i < count; ++i) {
        const QImage image = reader->read(i);
        if (broken.contains(i)) {
            QVERIFY2(image.isNull(), qPrintable(QString::number(i)));
        } else if (fallback.contains(i)) {
            // A fallback must differ from the intact group's image yet be a real image of the
            // file.
            QVERIFY2(!image.isNull() && image != intact->read(i) && images.contains(image),
                     qPrintable(QString::number(i)));
        } else {
            QVERIFY2(!image.isNull() && image == intact->read(i), qPrintable(QString::number(i)));
        }
    }
    // The index equal to the count must be null.
    QVERIFY(reader->read(count).isNull());

    // Through the public entry point, from a file: the one message only when nothing is left.
    const QString path = m_temp.filePath("hostile.dll");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    g_messages.clear();
    QCOMPARE(iconCount(path), count);
    extractIcon(path, 0);
    // extractIcon logs its one message only when the file yields no icon at all; a broken group 0
    // alone stays silent.
    QCOMPARE(g_messages.size(), count == 0 ? 1 : 0);
}

void TestIconReaders::truncatedPe_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("64-bit library") << "lib64.dll";
    QTest::addRow("32-bit executable") << "app32.exe";
}

void TestIconReaders::truncatedPe()
{
    QFETCH(QString, name);
    const QByteArray good = fixture(name);
    const auto intact = readerFor<PeIconReader>(good);
    const int count = intact->count();
    QList<QImage> images;
    for (int i = 0; i < count; ++i)
        images.append(intact->read(i));
    const QList<QImage> wholeImages = everyIconImage(good);

    // Every cut point: inside the headers, the section table, the resource directory and each image.
    int complete = 0;
    // Tries every prefix length, from empty to one byte short.
    for (qsizetype cut = 0; cut < good.size(); ++cut) {
        const auto reader = readerFor<PeIconReader>(good.left(cut));
        const int found = reader->count();
        // A cut file gives all groups or none, never a partial count.
        QVERIFY2(found == 0 || found == count, qPrintable(QString("cut at %1").arg(cut)));
        for (int i = 0; i < found; ++i) {
            const QImage image = reader->read(i);
            // A cut inside a group's best image leaves the next best, never half an image.
            QVERIFY2(image.isNull() || image == images.at(i) || wholeImages.contains(image),
                     qPrintable(QString("cut at %1, icon %2").arg(cut).arg(i)));
            // Counts non-null images over all cuts for the final check.
            complete += !image.isNull();
        }
    }
    // Cuts in the padding behind the last image keep every icon.
    QVERIFY(complete > 0);
}

void TestIconReaders::hostileIco_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count");
    QTest::addColumn<QColor>("colour"); // invalid: the icon is null

    const QColor red(0xd0, 0x30, 0x30);
    const QColor green(0x30, 0xa0, 0x30);
    const QColor cyan(0x30, 0xc0, 0xc0);
    // sizes.ico: 32 x 32 8-bit red, 16 x 16 blue, 24 x 24 yellow, 32 x 32 true-colour green (entry 3).
    const QByteArray good = fixture("sizes.ico");
    // 6-byte header plus three 16-byte entries reaches entry 3; size sits at +8, image offset at
    // +12.
    const qint64 greenEntry = 6 + 3 * 16;
    const qint64 bitmap = le32(good, greenEntry + 12);
    QCOMPARE(le32(good, bitmap), 40u);

    // The whole file is one icon, so count is 1 whatever its entries.
    QTest::addRow("intact") << good << 1 << green;
    QTest::addRow("no entries") << patched16(good, 4, 0) << 0 << QColor();
    QTest::addRow("65535 entries") << patched16(good, 4, 0xffff) << 0 << QColor();
    QTest::addRow("header only") << good.left(6) << 0 << QColor();
    // Each entry gets a distinct offset past the end of the file.
    QByteArray outside = good;
    for (int i = 0; i < 4; ++i)
        outside = patched32(outside, 6 + i * 16 + 12, 0xfffffff0 - i);
    QTest::addRow("every image outside the file") << outside << 0 << QColor();
    // Entry 0, the 32 x 32 8-bit red image, is the next best.
    QTest::addRow("best image outside the file: next best")
        << patched32(good, greenEntry + 12, 0x7fffffff) << 1 << red;
    QTest::addRow("best image size absurd: next best")
        << patched32(good, greenEntry + 8, 0xffffffff) << 1 << red;
    QTest::addRow("bitmap width absurd") << patched32(good, bitmap + 4, 0x7fffffff) << 1 << red;
    // A negative height is rejected rather than read as a flipped bitmap.
    QTest::addRow("bitmap height negative") << patched32(good, bitmap + 8, quint32(-64)) << 1 << red;
    QTest::addRow("bitmap depth unknown") << patched16(good, bitmap + 14, 7) << 1 << red;
    QTest::addRow("bitmap compressed") << patched32(good, bitmap + 16, 1) << 1 << red;
    QTest::addRow("bitmap colour table absurd")
        << patched32(patched16(good, bitmap + 14, 8), bitmap + 32, 0x10000) << 1 << red;
    QTest::addRow("bitmap header absurd") << patched32(good, bitmap, 0x10000) << 1 << red;
    // 140 bytes cover the 40-byte header and far fewer than the pixels.
    QTest::addRow("bitmap shorter than its pixels") << patched32(good, greenEntry + 8, 40 + 100) << 1 << red;

    // vista.ico: 16 x 16 bitmap, then the 32 x 32 PNG that wins.
    const QByteArray vista = fixture("vista.ico");
    const qint64 pngEntry = 6 + 16;
    // Entry 1 is the PNG; its offset sits at +12 of that entry.
    const qint64 png = le32(vista, pngEntry + 12);
    QCOMPARE(vista.mid(png + 1, 3), QByteArray("PNG"));
    // +20 is the height field in the PNG's first chunk.
    QTest::addRow("png size absurd") << patched32(vista, png + 20, 0xffffff7f) << 1 << cyan;
    // A 40-byte size cuts the PNG short, leaving the bitmap entry to win.
    QTest::addRow("png cut short") << patched32(vista, pngEntry + 8, 40) << 1 << cyan;
    // Only broken images: nothing to fall back to.
    QByteArray compressed = good;
    // Each image's compression field at header + 16 is set to 1; count stays 1 but nothing
    // decodes.
    for (int i = 0; i < 4; ++i)
        compressed = patched32(compressed, le32(good, 6 + i * 16 + 12) + 16, 1);
    QTest::addRow("every bitmap compressed") << compressed << 1 << QColor();
    // A cursor's directory holds no depth; the images' own headers rank them.
    QTest::addRow("cursor") << patched16(good, 2, 2) << 1 << green;
}

void TestIconReaders::hostileIco()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QFETCH(QColor, colour);

    const auto reader = readerFor<IcoIconReader>(bytes);
    QCOMPARE(reader->count(), count);
    // Only index 0 can exist, as each file here is one icon.
    const QImage image = reader->read(0);
    QCOMPARE(image.isNull(), !colour.isValid());
    if (colour.isValid()) {
        const QColor centre = centreColour(image);
        QVERIFY2(near(centre, colour), qPrintable(centre.name()));
    }
    QVERIFY(reader->read(1).isNull());

    const QString path = m_temp.filePath("hostile.ico");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    g_messages.clear();
    QCOMPARE(extractIcon(path, 0).isNull(), !colour.isValid());
    // The message appears only when the reader finds no icon, not when its only icon fails to
    // decode.
    QCOMPARE(g_messages.size(), count == 0 ? 1 : 0);
}

void TestIconReaders::truncatedIco()
{
    for (const QString &name : QStringList{"sizes.ico", "vista.ico"}) {
        const QByteArray good = fixture(name);
        // What each entry alone draws: a cut file may fall back to a complete entry, never to half of one.
        QList<QImage> complete;
        const int entries = le16(good, 4);
        // For each entry, moves every other entry's offset out of the file, so read(0) gives what
        // that entry alone draws.
        for (int keep = 0; keep < entries; ++keep) {
            QByteArray only = good;
            for (int i = 0; i < entries; ++i) {
                if (i != keep)
                    only = patched32(only, 6 + i * 16 + 12, 0xfffffff0);
            }
            complete.append(readerFor<IcoIconReader>(only)->read(0));
        }
        const QImage whole = readerFor<IcoIconReader>(good)->read(0);
        int intact = 0;
        // Runs to good.size() inclusive, so the last pass reads the whole file.
        for (qsizetype cut = 0; cut <= good.size(); ++cut) {
            const auto reader = readerFor<IcoIconReader>(good.left(cut));
            // A cut file may lose its icon but never gains more than one.
            QVERIFY(reader->count() <= 1);
            const QImage image = reader->read(0);
            QVERIFY2(image.isNull() || complete.contains(image),
                     qPrintable(QString("%1 cut at %2").arg(name).arg(cut)));
            intact += image == whole;
        }
        QVERIFY(intact > 0);
    }
}

void TestIconReaders::rankingByImageHeader_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("index");
    QTest::addColumn<QColor>("colour");

    const QColor green(0x30, 0xa0, 0x30);
    const QColor cyan(0x30, 0xc0, 0xc0);
    const QColor yellow(0xe0, 0xc0, 0x20);
    // Directory depths left 0: the 32-bit image wins over the 8-bit one that comes first.
    QTest::addRow("bitmaps, no depth in the directory") << "zero-depth.ico" << 0 << green;
    // A PNG entry is 32 bits, deeper than a 24-bit bitmap of the same size that comes first.
    QTest::addRow("png, no depth in the directory") << "zero-depth-png.ico" << 0 << cyan;
    // The best image does not decode: the next best of the same icon is drawn.
    QTest::addRow("best image broken") << "broken-best.ico" << 0 << yellow;
    // The same ranking applies to a resource group whose directory depths are 0.
    QTest::addRow("resource group, no depth") << "depths.dll" << 0 << green;
    // Group 1 of depths.dll has a broken best image, so its yellow next best is drawn.
    QTest::addRow("resource group, best image broken") << "depths.dll" << 1 << yellow;
}

void TestIconReaders::rankingByImageHeader()
{
    QFETCH(QString, file);
    QFETCH(int, index);
    QFETCH(QColor, colour);
    // Through the public entry point, as items and the icon picker get their icons.
    const QPixmap icon = extractIcon(IconDir + '/' + file, index);
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.size(), QSize(32, 32));
    const QColor centre = centreColour(icon.toImage());
    QVERIFY2(near(centre, colour), qPrintable(centre.name()));
}

namespace {

// width x height, colour count, bit count
IconImage::Entry entry(int side, int colourCount, int bitCount)
{
    // Only size, colour count and bit count are set; other Entry fields keep their defaults.
    IconImage::Entry e;
    e.width = side;
    e.height = side;
    e.colourCount = colourCount;
    e.bitCount = bitCount;
    return e;
}

// Only the header size at 0 and bit count at 14 are filled; the other twelve bytes stay zero.
QByteArray bitmapHeader(quint32 headerSize, quint16 bitCount)
{
    QByteArray header(16, '\0');
    qToLittleEndian<quint32>(headerSize, header.data());
    qToLittleEndian<quint16>(bitCount, header.data() + 14);
    return header;
}

} // namespace

// rankEntries returns entry indices, best first.
void TestIconReaders::ranking_data()
{
    QTest::addColumn<QList<IconImage::Entry>>("entries");
    QTest::addColumn<QList<int>>("ranking");
    // 16 and 48 are equally far from 32, and the larger goes first.
    QTest::addRow("closest to 32 x 32 first, then the larger")
        << QList{entry(16, 0, 32), entry(32, 0, 8), entry(48, 0, 32)} << QList{1, 2, 0};
    // A colour count of 16 counts as 4 bits, so it ranks after 32 and 8 bits.
    QTest::addRow("deepest colour among equally close")
        << QList{entry(32, 16, 4), entry(32, 0, 32), entry(32, 0, 8)} << QList{1, 2, 0};
    // With bit counts of 0, 2 and 16 colours count as 1 and 4 bits, so the 8-bit entry leads.
    QTest::addRow("colour count where the bit count is missing")
        << QList{entry(32, 2, 0), entry(32, 16, 0), entry(32, 0, 8)} << QList{2, 1, 0};
    QTest::addRow("equals keep the directory's order")
        << QList{entry(32, 0, 32), entry(32, 0, 32), entry(32, 0, 32)} << QList{0, 1, 2};
    QTest::addRow("none") << QList<IconImage::Entry>() << QList<int>();
}

void TestIconReaders::ranking()
{
    QFETCH(QList<IconImage::Entry>, entries);
    QFETCH(QList<int>, ranking);
    QCOMPARE(IconImage::rankEntries(entries), ranking);
}

// A PNG always counts as 32 bits; a bitmap's depth comes from its bit count only with a plausible
// header size and a known depth, otherwise 0.
void TestIconReaders::depthFromImage_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<int>("depth");
    QTest::addRow("png") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) << 32;
    QTest::addRow("png signature alone") << QByteArray("\x89PNG\r\n\x1a\n", 8) << 32;
    QTest::addRow("bitmap, 8 bits") << bitmapHeader(40, 8) << 8;
    QTest::addRow("bitmap, 32 bits, version 5 header") << bitmapHeader(124, 32) << 32;
    QTest::addRow("bitmap, depth no reader knows") << bitmapHeader(40, 7) << 0;
    // 12 is below the header sizes accepted here.
    QTest::addRow("bitmap header too small") << bitmapHeader(12, 8) << 0;
    QTest::addRow("bitmap header absurd") << bitmapHeader(0x10000, 8) << 0;
    // 15 bytes stop short of the bit count, which ends at byte 16.
    QTest::addRow("cut short") << bitmapHeader(40, 8).left(15) << 0;
    QTest::addRow("nothing") << QByteArray() << 0;
}

void TestIconReaders::depthFromImage()
{
    QFETCH(QByteArray, start);
    QFETCH(int, depth);
    QCOMPARE(IconImage::depthFromImage(start), depth);
}

// Builds a GUI application object, which the pixmaps of extractIcon need.
QTEST_MAIN(TestIconReaders)
#include "tst_iconreaders.moc"
