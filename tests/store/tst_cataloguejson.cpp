// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON form of the catalogue: everything written comes back, and the reader, which takes files
// from anywhere, refuses each kind of bad input with a sentence that says where and why.

#include "store/CatalogueJson.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <functional>

namespace {

// Encodes a uniformly filled image of the given size as PNG bytes; the tests compare a stored icon
// with the bytes of a second call of the same size.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(10, 120, 200, 180));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A catalogue that reaches the writer's edge cases: one item with every column filled and quotes
// in its arguments, one with non-ASCII text and a gap in the positions, one with a negative
// position, and a category with no items and a null name.
QList<CategoryRecord> sample()
{
    RunItemRecord editor;
    editor.id = 12;
    editor.position = 0;
    editor.name = "Editor";
    editor.filePath = "/usr/bin/vi";
    editor.arguments = "-R \"file name.txt\"";
    // Empty rather than null: the written file keeps "" for this item, while the arguments left
    // unset on the next item come out as JSON null.
    editor.workingDirectory = "";
    editor.iconPath = "/usr/share/icons/vi.png:0";
    editor.iconData = png(32, 32);
    RunItemRecord bare;
    bare.id = 13;
    bare.position = 5; // a gap left by a deletion stays
    bare.name = QString::fromUtf8("Caf\u00e9 \U0001F600 \u65e5\u672c");
    bare.filePath = "/opt/caf\u00e9";
    RunItemRecord negative;
    negative.id = 14;
    negative.position = -3;
    negative.name = "n";
    negative.filePath = "/n";

    CategoryRecord tools;
    tools.id = 3;
    tools.position = 0;
    tools.name = "Tools";
    tools.runItems = {editor, bare, negative};
    CategoryRecord empty;
    empty.id = 9;
    empty.position = 4;
    empty.name = QString(); // NULL in the table
    return {tools, empty};
}

// Every value of the records as text, NULL apart from empty, so that a difference shows where it is.
QStringList describe(const QList<CategoryRecord> &categories)
{
    // Null text prints as NULL and any other text in quotes, so an empty string and a missing
    // value give different lines.
    const auto show = [](const QString &text) { return text.isNull() ? QString("NULL") : '"' + text + '"'; };
    QStringList lines;
    for (const CategoryRecord &category : categories) {
        lines
            << QString("category %1 %2 %3").arg(category.id).arg(category.position).arg(show(category.name));
        for (const RunItemRecord &item : category.runItems) {
            // Icon bytes are shown as hex, so two icons that differ in one byte give different
            // lines.
            lines << QString("  item %1 %2 %3 %4 %5 %6 %7 %8")
                         .arg(item.id)
                         .arg(item.position)
                         .arg(show(item.name), show(item.filePath), show(item.arguments),
                              show(item.workingDirectory), show(item.iconPath),
                              QString::fromLatin1(item.iconData.toHex()));
        }
    }
    return lines;
}

// A valid file with one change made to its first item, then to its first category.
using Change = std::function<void(QJsonObject &)>;
// QJsonObject and QJsonArray hold their children by value, so after the change each level is put
// back into its parent in turn: item into its list, list into the category, category into its
// list, list into the root. An empty Change leaves that level as written.
QByteArray variant(const Change &changeItem, const Change &changeCategory = {})
{
    QJsonObject root = QJsonDocument::fromJson(CatalogueJson::write(sample())).object();
    QJsonArray categories = root.value("categories").toArray();
    QJsonObject category = categories.at(0).toObject();
    QJsonArray items = category.value("runItems").toArray();
    QJsonObject item = items.at(0).toObject();
    if (changeItem)
        changeItem(item);
    items.replace(0, item);
    category.insert("runItems", items);
    if (changeCategory)
        changeCategory(category);
    categories.replace(0, category);
    root.insert("categories", categories);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Builds a file whose list under listKey holds count empty objects. For "categories" that list is
// the catalogue itself; for any other key the same list becomes the runItems of each of three
// categories, so count 2 gives 6 items in the file.
QByteArray manyObjects(const char *listKey, int count)
{
    QByteArray list = "[";
    for (int i = 0; i < count; ++i)
        list += i ? ",{}" : "{}";
    list += "]";
    if (qstrcmp(listKey, "categories") == 0)
        return R"({"format":"pexo-catalogue","version":1,"categories":)" + list + "}";
    // The items spread over several categories: the bound is on the whole file.
    QByteArray categories = "[";
    // With the limit of 200000 named in the expected message, MaxRunItems / 3 + 1 = 66667 items
    // per category makes 200001 in all, though no single category is over the limit.
    for (int i = 0; i < 3; ++i)
        categories += (i ? "," : "") + QByteArray(R"({"runItems":)") + list + "}";
    return R"({"format":"pexo-catalogue","version":1,"categories":)" + categories + "]}";
}

} // namespace

class TestCatalogueJson : public QObject
{
    Q_OBJECT

private slots:
    void writesEveryColumnAndReadsItBack();
    void absentValuesTakeDefaults();
    void refusesBadInput_data();
    void refusesBadInput();
};

void TestCatalogueJson::writesEveryColumnAndReadsItBack()
{
    const QByteArray json = CatalogueJson::write(sample());
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    QCOMPARE(root.value("format").toString(), QString("pexo-catalogue"));
    QCOMPARE(root.value("version").toInt(), 1);
    const QJsonObject editor =
        root.value("categories").toArray().at(0).toObject().value("runItems").toArray().at(0).toObject();
    // The icon travels as base64 text of the PNG bytes; decoded, it must equal a fresh PNG of the
    // same size.
    QCOMPARE(QByteArray::fromBase64(editor.value("icon").toString().toLatin1()), png(32, 32));
    QCOMPARE(editor.value("workingDirectory"), QJsonValue(""));
    // Unset arguments are written as JSON null, not left out, while an item with no icon bytes has
    // no "icon" key at all.
    QVERIFY(root.value("categories")
                .toArray()
                .at(0)
                .toObject()
                .value("runItems")
                .toArray()
                .at(1)
                .toObject()
                .value("arguments")
                .isNull());
    QVERIFY(!root.value("categories")
                 .toArray()
                 .at(0)
                 .toObject()
                 .value("runItems")
                 .toArray()
                 .at(1)
                 .toObject()
                 .contains("icon"));

    QList<CategoryRecord> read;
    QString error;
    // read returns false and fills error when it refuses the input; the message is printed if this
    // fails.
    QVERIFY2(CatalogueJson::read(json, &read, &error), qPrintable(error));
    // Comparing the describe lines rather than the records makes a mismatch show the value that
    // differs.
    QCOMPARE(describe(read), describe(sample()));
    // Written again, the text is the same: a catalogue kept under version control shows no noise.
    QCOMPARE(CatalogueJson::write(read), json);
}

void TestCatalogueJson::absentValuesTakeDefaults()
{
    QList<CategoryRecord> read;
    QString error;
    // Absent values: a category or item with no position takes its index in its list, so B gets 1
    // and item y gets 1; y's missing filePath stays null and B's missing runItems gives an empty
    // list.
    QVERIFY2(CatalogueJson::read(R"({"format":"pexo-catalogue","version":1,"categories":[
                                        {"name":"A","runItems":[{"name":"x","filePath":"/x"},{"name":"y"}]},
                                        {"name":"B"}]})",
                                 &read, &error),
             qPrintable(error));
    QCOMPARE(read.size(), 2);
    QCOMPARE(read.at(0).position, 0);
    QCOMPARE(read.at(1).position, 1);
    QCOMPARE(read.at(0).runItems.size(), 2);
    QCOMPARE(read.at(0).runItems.at(1).position, 1); // the place in the list
    QVERIFY(read.at(0).runItems.at(1).filePath.isNull());
    QVERIFY(read.at(0).runItems.at(0).iconData.isEmpty());
    QVERIFY(read.at(1).runItems.isEmpty());
    // An empty list is a valid catalogue, and it replaces what read held before.
    QVERIFY(CatalogueJson::read(R"({"format":"pexo-catalogue","version":1,"categories":[]})", &read, &error));
    QVERIFY(read.isEmpty());
}

void TestCatalogueJson::refusesBadInput_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");

    QTest::addRow("empty") << QByteArray() << "not valid JSON";
    // The first 300 bytes of a valid file break off inside the structure.
    QTest::addRow("truncated") << CatalogueJson::write(sample()).left(300) << "not valid JSON";
    QTest::addRow("a list") << QByteArray("[1,2]") << "not a Pexo catalogue";
    QTest::addRow("another format") << QByteArray(R"({"format":"x","version":1,"categories":[]})")
                                    << "not a Pexo catalogue";
    QTest::addRow("later version") << QByteArray(R"({"format":"pexo-catalogue","version":2,"categories":[]})")
                                   << "version";
    QTest::addRow("no categories") << QByteArray(R"({"format":"pexo-catalogue","version":1})") << "no list";
    // 100000 unclosed brackets are refused as invalid JSON like any other parse failure.
    QTest::addRow("deep nesting") << QByteArray(100000, '[') << "not valid JSON";
    // Whitespace alone would otherwise be refused as invalid JSON, so the "larger than" message
    // shows that the size is checked before parsing.
    QTest::addRow("over the size") << QByteArray(CatalogueJson::MaxFileBytes + 1, ' ') << "larger than";
    QTest::addRow("too many categories")
        << manyObjects("categories", CatalogueJson::MaxCategories + 1) << "more than 10000 categories";
    QTest::addRow("too many items") << manyObjects("runItems", CatalogueJson::MaxRunItems / 3 + 1)
                                    << "more than 200000 run items";

    // Messages count categories and items from 1, as a reader of the file counts them.
    QTest::addRow("category not an object")
        << QByteArray(R"({"format":"pexo-catalogue","version":1,"categories":[5]})")
        << "Category 1: not an object";
    QTest::addRow("item not an object")
        << variant({}, [](QJsonObject &category) { category.insert("runItems", QJsonArray{"x"}); })
        << "Category 1, run item 1: not an object";
    QTest::addRow("items not a list")
        << variant({}, [](QJsonObject &category) { category.insert("runItems", "x"); })
        << "\"runItems\" is not a list";
    QTest::addRow("name a number") << variant([](QJsonObject &item) { item.insert("name", 7); })
                                   << "Category 1, run item 1: \"name\" is not a text";
    QTest::addRow("category name an object")
        << variant({}, [](QJsonObject &category) { category.insert("name", QJsonObject()); })
        << "Category 1: \"name\" is not a text";
    QTest::addRow("path too long") << variant([](QJsonObject &item) {
        item.insert("filePath", QString(CatalogueJson::MaxTextLength + 1, 'a'));
    }) << "\"filePath\" is longer than 32768 characters";
    QTest::addRow("position a fraction") << variant([](QJsonObject &item) { item.insert("position", 1.5); })
                                         << "\"position\" is not a whole number";
    // 4294967296 is a whole number as a double but lies past the 32-bit range, and is refused with
    // the same message as a fraction.
    QTest::addRow("position past 32 bits")
        << variant({}, [](QJsonObject &category) { category.insert("position", 4294967296.0); })
        << "\"position\" is not a whole number";
    // A number written as text is refused too: no conversion from strings is done.
    QTest::addRow("position a text") << variant([](QJsonObject &item) { item.insert("position", "1"); })
                                     << "\"position\" is not a whole number";
    QTest::addRow("icon not base64") << variant([](QJsonObject &item) {
        item.insert("icon", "!!not base64!!");
    }) << "\"icon\" is not base64";
    // Valid base64 whose bytes do not start as a PNG.
    QTest::addRow("icon not a PNG") << variant([](QJsonObject &item) {
        item.insert("icon", QString::fromLatin1(QByteArray("GIF89a and the rest of a picture").toBase64()));
    }) << "\"icon\" is not a PNG image";
    QTest::addRow("icon a huge image") << variant([](QJsonObject &item) {
        QByteArray header = png(1, 1);
        header[16] = 0x7f; // a width of 2 Gi pixels in the header
        item.insert("icon", QString::fromLatin1(header.toBase64()));
    }) << "not an icon";
    QTest::addRow("icon too many bytes") << variant([](QJsonObject &item) {
        // A 1x1 PNG followed by MaxIconBytes more bytes starts as a real image, so only the byte
        // count can refuse it.
        item.insert("icon", QString::fromLatin1(
                                (png(1, 1) + QByteArray(CatalogueJson::MaxIconBytes, 'x')).toBase64()));
    }) << "larger than 256 KiB";
    // An icon must be a string; a number is refused before any base64 decoding.
    QTest::addRow("icon a number") << variant([](QJsonObject &item) { item.insert("icon", 3); })
                                   << "\"icon\" is not a text";
}

void TestCatalogueJson::refusesBadInput()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    // read starts filled, so the check below shows that a refused read leaves the list empty
    // rather than holding the old or a partial catalogue.
    QList<CategoryRecord> read = sample();
    QString error;
    QVERIFY(!CatalogueJson::read(json, &read, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY(read.isEmpty());
}

QTEST_MAIN(TestCatalogueJson)
#include "tst_cataloguejson.moc"
