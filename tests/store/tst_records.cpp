// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/RunItemStart.h"
#include "store/Category.h"
#include "store/RunItem.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Returns a heap item. Once it is added to a Category, the category deletes it, as
// destructorDeletesItems relies on, so tests never free added items themselves.
RunItem *makeItem(int id, int position, const QString &name = QString())
{
    auto *item = new RunItem;
    item->setId(id);
    item->setPosition(position);
    item->setName(name);
    return item;
}

// Reads positions in list order, so a result such as {0, 1, 2} shows both the order and the
// numbering the category holds.
QList<int> positionsOf(const Category &category)
{
    QList<int> positions;
    for (const RunItem *item : category.runItems())
        positions << item->position();
    return positions;
}

QStringList namesOf(const Category &category)
{
    QStringList names;
    for (const RunItem *item : category.runItems())
        names << item->name();
    return names;
}

} // namespace

// Each slot ending in _data fills a table of named rows, and QtTest runs the slot of the same name
// once per row, reading the columns back with QFETCH.
class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void runItemDefaults();
    void isValid_data();
    void isValid();
    void setNameAlwaysAnnounces();
    void addKeepsPositionAndSetsCategory();
    void insertClampsRenumbersAndSignalsOnce_data();
    void insertClampsRenumbersAndSignalsOnce();
    void moveRenumbersAndSignalsOnce_data();
    void moveRenumbersAndSignalsOnce();
    void removeClosesTheGap();
    void lookups();
    void destructorDeletesItems();
    void runRefusesMissingFiles();
    void encodedIconDecodedOnFirstUse_data();
    void encodedIconDecodedOnFirstUse();
    void encodedIconFarLargerThanAnIcon_data();
    void encodedIconFarLargerThanAnIcon();
};

void TestRecords::runItemDefaults()
{
    RunItem item;
    QCOMPARE(item.id(), 0);
    QCOMPARE(item.categoryId(), 0);
    QCOMPARE(item.position(), 0);
    QVERIFY(item.name().isNull());
    QVERIFY(item.filePath().isNull());
    QVERIFY(item.arguments().isNull());
    QVERIFY(item.workingDirectory().isNull());
    QVERIFY(item.iconPath().isNull());
    QVERIFY(item.icon().isNull());

    Category category;
    QCOMPARE(category.id(), 0);
    QCOMPARE(category.position(), 0);
    QVERIFY(category.name().isNull());
    QVERIFY(category.runItems().isEmpty());
}

void TestRecords::isValid_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<bool>("valid");
    QTest::addRow("both") << "Editor"
                          << "/usr/bin/editor" << true;
    QTest::addRow("path without name") << ""
                                       << "/usr/bin/editor" << false;
    QTest::addRow("name without path") << "Editor"
                                       << "" << false;
    // Null strings, unlike the empty ones in the rows above, check that a missing value counts the
    // same as an empty one.
    QTest::addRow("neither") << QString() << QString() << false;
    // A name of one space still counts as present, so isValid tests for emptiness and does not
    // trim.
    QTest::addRow("blank name counts") << " "
                                       << "/x" << true;
}

void TestRecords::isValid()
{
    QFETCH(QString, name);
    QFETCH(QString, filePath);
    QFETCH(bool, valid);
    RunItem item;
    item.setName(name);
    item.setFilePath(filePath);
    QCOMPARE(item.isValid(), valid);
}

void TestRecords::setNameAlwaysAnnounces()
{
    Category category;
    QSignalSpy spy(&category, &Category::nameChanged);
    category.setName(QStringLiteral("Tools"));
    category.setName(QStringLiteral("Tools"));
    // Setting the same name twice still emits twice, and each emission carries the category itself
    // as its argument.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).value<Category *>(), &category);
    QCOMPARE(category.name(), QStringLiteral("Tools"));
}

void TestRecords::addKeepsPositionAndSetsCategory()
{
    Category category;
    category.setId(7);
    QSignalSpy spy(&category, &Category::runItemPositionChanged);
    // Items keep the positions they came with (4 and 9, no renumbering), take the category's id 7,
    // and a null item is ignored, leaving two entries.
    category.addRunItem(makeItem(1, 4));
    category.addRunItem(makeItem(2, 9));
    category.addRunItem(nullptr);
    QCOMPARE(positionsOf(category), (QList<int>{4, 9}));
    QCOMPARE(category.runItemAt(0)->categoryId(), 7);
    QCOMPARE(category.runItemAt(1)->categoryId(), 7);
    // Adding is a plain load step, so runItemPositionChanged stays silent.
    QCOMPARE(spy.count(), 0);
}

void TestRecords::insertClampsRenumbersAndSignalsOnce_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("order");
    QTest::addRow("front") << 0 << QStringList{"new", "a", "b"};
    QTest::addRow("middle") << 1 << QStringList{"a", "new", "b"};
    QTest::addRow("end") << 2 << QStringList{"a", "b", "new"};
    // The index is clamped to the list: 100 on two items appends, and -3 inserts at the front.
    QTest::addRow("past the end appends") << 100 << QStringList{"a", "b", "new"};
    QTest::addRow("negative inserts at front") << -3 << QStringList{"new", "a", "b"};
}

void TestRecords::insertClampsRenumbersAndSignalsOnce()
{
    QFETCH(int, index);
    QFETCH(QStringList, order);
    Category category;
    category.setId(3);
    category.addRunItem(makeItem(1, 4, QStringLiteral("a")));
    category.addRunItem(makeItem(2, 9, QStringLiteral("b")));
    QSignalSpy spy(&category, &Category::runItemPositionChanged);

    RunItem *item = makeItem(0, 77, QStringLiteral("new"));
    // The category id 12 is there to show that insertion overwrites it with the category's own id
    // 3.
    item->setCategoryId(12);
    category.insertRunItem(item, index);

    QCOMPARE(namesOf(category), order);
    // After an insert, every item is renumbered from 0 in list order, whatever it held before (4,
    // 9, 77), and one signal covers the whole change.
    QCOMPARE(positionsOf(category), (QList<int>{0, 1, 2}));
    QCOMPARE(item->categoryId(), 3);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<Category *>(), &category);
}

void TestRecords::moveRenumbersAndSignalsOnce_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("order");
    QTest::addRow("first to last") << 0 << 2 << QStringList{"b", "c", "a"};
    QTest::addRow("last to first") << 2 << 0 << QStringList{"c", "a", "b"};
    // Moving an item onto its own place leaves the order unchanged but still emits once.
    QTest::addRow("onto itself") << 1 << 1 << QStringList{"a", "b", "c"};
    // A target of 50 is clamped to the last index 2, so the move acts like "first to last".
    QTest::addRow("past the end clamps") << 0 << 50 << QStringList{"b", "c", "a"};
}

void TestRecords::moveRenumbersAndSignalsOnce()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, order);
    Category category;
    category.setId(5);
    category.addRunItem(makeItem(1, 3, QStringLiteral("a")));
    category.addRunItem(makeItem(2, 8, QStringLiteral("b")));
    // Items b and c share position 8, and the move's renumbering gives them distinct positions 1
    // and 2.
    category.addRunItem(makeItem(3, 8, QStringLiteral("c")));
    QSignalSpy spy(&category, &Category::runItemPositionChanged);

    category.moveRunItem(from, to);

    QCOMPARE(namesOf(category), order);
    QCOMPARE(positionsOf(category), (QList<int>{0, 1, 2}));
    QCOMPARE(spy.count(), 1);
}

void TestRecords::removeClosesTheGap()
{
    Category category;
    RunItem *first = makeItem(1, 0);
    RunItem *middle = makeItem(2, 1);
    RunItem *last = makeItem(3, 2);
    category.addRunItem(first);
    category.addRunItem(middle);
    category.addRunItem(last);
    QSignalSpy spy(&category, &Category::runItemPositionChanged);

    RunItem stranger;
    // An item not held by the category is refused with false, and the list keeps all three
    // entries.
    QVERIFY(!category.removeRunItem(&stranger));
    QCOMPARE(category.runItems().count(), 3);

    // The last item moves up a place, so that an item added at the position "count" is alone there;
    // the removed one keeps the place it left. Nothing is announced: the remover writes the positions.
    QVERIFY(category.removeRunItem(middle));
    QCOMPARE(positionsOf(category), (QList<int>{0, 1}));
    QCOMPARE(middle->position(), 1);
    QCOMPARE(spy.count(), 0);
    // The removed item now belongs to the caller.
    delete middle;
}

void TestRecords::lookups()
{
    Category category;
    RunItem *unsaved = makeItem(0, 0);
    RunItem *stored = makeItem(15, 1);
    category.addRunItem(unsaved);
    category.addRunItem(stored);

    QCOMPARE(category.runItemAt(0), unsaved);
    QCOMPARE(category.runItemAt(1), stored);
    QCOMPARE(category.runItemAt(2), nullptr);
    QCOMPARE(category.runItemAt(-1), nullptr);

    QCOMPARE(category.runItemById(15), stored);
    // Id 0 marks an unsaved item. Lookup by 0 finds nothing, even though the unsaved item at index
    // 0 has that id, and negative or unknown ids also give null.
    QCOMPARE(category.runItemById(0), nullptr);
    QCOMPARE(category.runItemById(-1), nullptr);
    QCOMPARE(category.runItemById(16), nullptr);
}

void TestRecords::destructorDeletesItems()
{
    // Run under the sanitizers, a leak or a double delete here fails the build's test run.
    auto category = std::make_unique<Category>();
    category->addRunItem(makeItem(1, 0));
    category->addRunItem(makeItem(2, 1));
    // Resetting destroys the category, whose destructor must delete both items exactly once.
    category.reset();
    QVERIFY(!category);
}

void TestRecords::runRefusesMissingFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    RunItem item;
    // An item with no file path cannot be started.
    QVERIFY(!startRunItem(item));
    item.setFilePath(dir.filePath(QStringLiteral("deleted-long-ago")));
    // A path inside a fresh temporary directory names a file that does not exist, and startRunItem
    // returns false for it.
    QVERIFY(!startRunItem(item));
    item.setFilePath(QStringLiteral("%SystemRoot%/notepad.exe"));
    // A path written with a %SystemRoot% variable is refused as well.
    QVERIFY(!startRunItem(item));
}

void TestRecords::encodedIconDecodedOnFirstUse_data()
{
    // Older catalogues hold 32 x 32 icons, newer ones 64 x 64: both are drawn at 32 x 32.
    QTest::addColumn<int>("side");
    QTest::addColumn<qreal>("ratio");
    QTest::addRow("older icon") << 32 << 1.0;
    QTest::addRow("icon for twice the density") << 64 << 2.0;
}

void TestRecords::encodedIconDecodedOnFirstUse()
{
    QFETCH(int, side);
    QFETCH(qreal, ratio);
    // Builds a solid square image and encodes it as PNG bytes in memory, the form a catalogue
    // stores.
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(image.save(&buffer, "PNG"));

    RunItem item;
    item.setEncodedIcon(png);
    QImage drawnAs = image;
    // The expected image carries the row's ratio, so the 64-pixel icon at ratio 2.0 is 64 / 2 = 32
    // device-independent pixels, matching the 32 x 32 drawing size checked next.
    drawnAs.setDevicePixelRatio(ratio);
    QCOMPARE(item.icon().toImage().convertToFormat(QImage::Format_ARGB32), drawnAs);
    QCOMPARE(item.icon().deviceIndependentSize(), QSizeF(32, 32));
    // Two calls return the same cache key, so the bytes were turned into a pixmap once and reused.
    QCOMPARE(item.icon().cacheKey(), item.icon().cacheKey()); // decoded once
    // The bytes stay for a later write, which stores them as they came.
    QCOMPARE(item.encodedIcon(), png);

    // Bytes that are no image give the null icon; an icon set later replaces undecoded bytes.
    item.setEncodedIcon("no image at all");
    // Bytes that fail to decode leave icon() null rather than keeping the previous image.
    QVERIFY(item.icon().isNull());
    item.setEncodedIcon(png);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    // An explicit icon wins over pending bytes and clears them, so encodedIcon() is null
    // afterwards.
    item.setIcon(red);
    QCOMPARE(item.icon().size(), QSize(16, 16));
    QVERIFY(item.encodedIcon().isNull());
    item.setEncodedIcon(png);
    // Setting a null pixmap also discards the pending bytes, leaving no icon instead of falling
    // back to the PNG.
    item.setIcon(QPixmap());
    QVERIFY(item.icon().isNull());
}

void TestRecords::encodedIconFarLargerThanAnIcon_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("decoded");
    // A 1024 x 1024 icon is still decoded, while a side of 4096 in either direction is refused
    // even when the other side is 1.
    QTest::addRow("largest kept") << QSize(1024, 1024) << true;
    QTest::addRow("too wide") << QSize(4096, 1) << false;
    QTest::addRow("too high") << QSize(1, 4096) << false;
}

// A catalogue's icon bytes are refused by the size their header gives, before anything is decoded.
void TestRecords::encodedIconFarLargerThanAnIcon()
{
    QFETCH(QSize, size);
    QFETCH(bool, decoded);
    // The image is filled so that its PNG is fully defined; the refusal itself depends only on the
    // dimensions in the header.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(image.save(&buffer, "PNG"));

    RunItem item;
    item.setEncodedIcon(png);
    QCOMPARE(item.icon().isNull(), !decoded);
    // Only a decoded icon has a size to compare, and it keeps its full pixel size rather than
    // being scaled down.
    if (decoded)
        QCOMPARE(item.icon().size(), size);
}

QTEST_MAIN(TestRecords)
#include "tst_records.moc"
