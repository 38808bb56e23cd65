// SPDX-License-Identifier: GPL-3.0-or-later
// Export and import of a whole catalogue through the real store: what goes out into a file comes
// back into another catalogue as the same categories, items, order and icon bytes, as new rows that
// never touch the ones already there; a file that cannot be imported changes nothing.

#include "store/CatalogueJson.h"
#include "store/CatalogueTransfer.h"
#include "store/Category.h"
#include "store/DataManager.h"
#include "store/RunItem.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sys/stat.h>

namespace {

// Colour and offset both follow the seed, so two items whose icons were swapped give different
// bytes.
QPixmap drawIcon(int seed)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(QColor::fromHsv(seed * 53 % 360, 220, 210));
    painter.drawEllipse(1 + seed % 6, 2, 26, 24);
    painter.end();
    return QPixmap::fromImage(image);
}

// Categories and items as the user made them, with a gap in the positions (an item was deleted), an
// item without an icon, empty and missing values.
void buildCatalogue(DataManager &store)
{
    // Three categories with 4, 0 and 3 items, which makes 3 category lines and 7 item lines in
    // contents.
    const QList<QPair<QString, int>> plan = {
        {"Internet", 4}, {"Empty", 0}, {QString::fromUtf8("B\u00fcro"), 3}};
    int seed = 0;
    for (int c = 0; c < plan.size(); ++c) {
        std::unique_ptr<Category> category(store.addCategory(c, plan.at(c).first));
        QVERIFY(category);
        for (int i = 0; i < plan.at(c).second; ++i) {
            auto *item = new RunItem;
            item->setCategoryId(category->id());
            // Positions run 0, 2, 3, ..., leaving 1 unused; the import renumbers them from 0,
            // which exportThenImportIntoEmptyCatalogue checks item by item.
            item->setPosition(i == 0 ? 0 : i + 1);
            item->setName(QString("%1 %2").arg(plan.at(c).first).arg(i));
            // seed is raised before use, so across the whole catalogue it runs from 1 to 7 and
            // each item gets its own path, icon path and icon.
            item->setFilePath(QString("/usr/bin/program-%1").arg(++seed));
            // Odd items get arguments and the others keep null ones, which the "arguments IS NULL"
            // column of contents tells apart from empty text.
            if (i % 2)
                item->setArguments(QString("--x \"%1\"").arg(i));
            // Item 1 gets an empty working directory and the others a path, so empty text must
            // survive export and import.
            item->setWorkingDirectory(i == 1 ? QString("") : QString("/home/user"));
            item->setIconPath(QString("/icons/%1.png:%2").arg(seed).arg(i));
            // Item 2 exists only in the categories with at least 3 items, and there it has no
            // icon, so hex(iconData) is empty for it.
            if (i != 2)
                item->setIcon(drawIcon(seed));
            QVERIFY(store.addRunItem(item));
            category->addRunItem(item);
        }
    }
}

// What a catalogue holds, without its keys: categories in load order, each item's place in its
// category's order (not the stored position, which an import numbers 0..n-1), its columns, icons as
// their bytes.
QStringList contents(const QString &connection = QLatin1String(QSqlDatabase::defaultConnection))
{
    QStringList lines;
    QSqlQuery categories(QSqlDatabase::database(connection));
    // cat_id breaks ties between equal positions, giving a fixed order in both catalogues.
    categories.exec("SELECT cat_id, name FROM Category ORDER BY position, cat_id");
    while (categories.next()) {
        lines << "category " + categories.value(1).toString();
        QSqlQuery items(QSqlDatabase::database(connection));
        // hex(iconData) compares icons as their exact bytes; the counted place stands in for the
        // stored position, which differs after an import.
        items.prepare("SELECT name, filePath, arguments, workingDirectory, iconPath, hex(iconData), "
                      "arguments IS NULL FROM RunItem WHERE cat_id = ? ORDER BY position, ri_id");
        items.addBindValue(categories.value(0));
        items.exec();
        for (int place = 0; items.next(); ++place) {
            QStringList values{QString::number(place)};
            for (int i = 0; i < items.record().count(); ++i)
                values << items.value(i).toString();
            lines << "  " + values.join('|');
        }
    }
    return lines;
}

int rowCount(const QString &table)
{
    QSqlQuery query(QSqlDatabase::database());
    // -1 when the query fails, so a missing table cannot pass for an empty one.
    return query.exec("SELECT count(*) FROM " + table) && query.next() ? query.value(0).toInt() : -1;
}

} // namespace

class TestCatalogueTransfer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void exportThenImportIntoEmptyCatalogue();
    void importAddsAfterWhatIsThere();
    void refusedImportChangesNothing_data();
    void refusedImportChangesNothing();
    void exportRefusesWhatIsNoFile();
    void withoutRunningProgram();

private:
    QString path(const QString &name) const { return QDir(m_dir->path()).filePath(name); }
    // Each test folder gets its own catalogue, since a DataManager opens the one of the current
    // folder.
    void enter(const QString &folder)
    {
        QVERIFY(QDir().mkpath(path(folder)) && QDir::setCurrent(path(folder)));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_startDir;
};

void TestCatalogueTransfer::init()
{
    m_startDir = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestCatalogueTransfer::cleanup()
{
    QDir::setCurrent(m_startDir);
    m_dir.reset();
}

void TestCatalogueTransfer::exportThenImportIntoEmptyCatalogue()
{
    QStringList original;
    enter("first");
    {
        DataManager store;
        buildCatalogue(store);
        original = contents();
        QString error;
        QVERIFY2(CatalogueTransfer::exportCatalogue(store, path("catalogue.json"), &error),
                 qPrintable(error));
    }
    // 3 categories plus 4 + 0 + 3 items.
    QCOMPARE(original.size(), 3 + 7);

    enter("second");
    DataManager store;
    QList<Category *> imported;
    QString error;
    QVERIFY2(CatalogueTransfer::importCatalogue(store, path("catalogue.json"), &imported, &error),
             qPrintable(error));
    QCOMPARE(contents(), original);

    // The categories handed back are what a reload gives: the window shows the catalogue as stored.
    const QList<Category *> reloaded = store.loadCategories();
    QCOMPARE(imported.size(), reloaded.size());
    for (int c = 0; c < imported.size(); ++c) {
        QCOMPARE(imported.at(c)->id(), reloaded.at(c)->id());
        QCOMPARE(imported.at(c)->name(), reloaded.at(c)->name());
        QCOMPARE(imported.at(c)->runItems().size(), reloaded.at(c)->runItems().size());
        for (int i = 0; i < imported.at(c)->runItems().size(); ++i) {
            const RunItem *a = imported.at(c)->runItems().at(i);
            const RunItem *b = reloaded.at(c)->runItems().at(i);
            QCOMPARE(a->id(), b->id());
            QCOMPARE(a->position(), b->position());
            // Positions come out as the item's index: the source's 0, 2, 3 arrive as 0, 1, 2.
            QCOMPARE(a->position(), i); // the gap of the source is not carried over
            QCOMPARE(a->name(), b->name());
            QCOMPARE(a->categoryId(), imported.at(c)->id());
            QCOMPARE(a->icon().toImage(), b->icon().toImage());
        }
    }
    // The caller owns both lists of categories and deletes them.
    qDeleteAll(imported);
    qDeleteAll(reloaded);
}

void TestCatalogueTransfer::importAddsAfterWhatIsThere()
{
    enter("source");
    {
        DataManager store;
        buildCatalogue(store);
        QString error;
        QVERIFY(CatalogueTransfer::exportCatalogue(store, path("catalogue.json"), &error));
    }
    enter("target");
    DataManager store;
    // Imports are appended after the highest position present: round 1 gives 8, 9, 10 and round 2
    // gives 11, 12, 13, as the formula below computes.
    std::unique_ptr<Category> kept(store.addCategory(7, "Kept")); // a position far past the count
    QVERIFY(kept);
    auto *item = new RunItem;
    item->setCategoryId(kept->id());
    item->setName("mine");
    item->setFilePath("/usr/bin/mine");
    QVERIFY(store.addRunItem(item));
    kept->addRunItem(item);
    const QStringList before = contents();

    // The same file twice: two sets of new rows, the existing ones untouched.
    for (int round = 1; round <= 2; ++round) {
        QList<Category *> imported;
        QString error;
        QVERIFY2(CatalogueTransfer::importCatalogue(store, path("catalogue.json"), &imported, &error),
                 qPrintable(error));
        QCOMPARE(imported.size(), 3);
        for (int i = 0; i < imported.size(); ++i)
            QCOMPARE(imported.at(i)->position(), 8 + (round - 1) * 3 + i);
        // New rows get keys above the existing ones rather than reusing keys from the file.
        QVERIFY(imported.first()->id() > kept->id());
        qDeleteAll(imported);
    }
    // Kept sorts first at position 7, so its lines must still open the listing unchanged.
    QCOMPARE(contents().mid(0, before.size()), before);
    // 1 kept category plus 2 rounds of 3; items are 1 kept plus 2 rounds of 7.
    QCOMPARE(rowCount("Category"), 7);
    QCOMPARE(rowCount("RunItem"), 1 + 2 * 7);
}

void TestCatalogueTransfer::refusedImportChangesNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::addRow("missing") << "missing.json" << QByteArray() << "does not exist";
    QTest::addRow("FIFO") << "fifo" << QByteArray() << "not a regular file";
    QTest::addRow("folder") << "folder" << QByteArray() << "not a regular file";
    QTest::addRow("not JSON") << "bad.json" << QByteArray("name=value\n") << "not valid JSON";
    // The second category is bad: the first one is not stored either.
    QTest::addRow("bad second category")
        << "half.json"
        << QByteArray(R"({"format":"pexo-catalogue","version":1,"categories":[{"name":"good","runItems":[
                         {"name":"a","filePath":"/a"}]},{"name":"bad","runItems":[{"name":false}]}]})")
        << "Category 2, run item 1";
    // No content here: the file is made sparse in the test body, so no 128 MiB are written to
    // disk.
    QTest::addRow("over the size") << "big.json" << QByteArray() << "larger than 128 MiB";
    // A catalogue that stopped taking writes while open (here: SQLite's query-only switch).
    QTest::addRow("catalogue refuses writes") << "readonly" << QByteArray() << "readonly database";
}

void TestCatalogueTransfer::refusedImportChangesNothing()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    enter("target");
    DataManager store;
    buildCatalogue(store);
    const QStringList before = contents();

    QString source = path(file);
    if (file == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
    if (file == "folder")
        QVERIFY(QDir().mkpath(source));
    // Only rows with content get a file written; "missing" stays absent.
    if (!content.isEmpty()) {
        QFile out(source);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(content) == content.size());
    }
    if (file == "big.json") {
        QFile out(source);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.resize(CatalogueJson::MaxFileBytes + 1)); // sparse
    }
    // A valid file is exported while writes still work, then the connection is switched to
    // query-only, so the import fails at the database rather than at the file.
    if (file == "readonly") {
        QString error;
        QVERIFY2(CatalogueTransfer::exportCatalogue(store, path("good.json"), &error), qPrintable(error));
        source = path("good.json");
        QVERIFY(QSqlQuery(QSqlDatabase::database()).exec("PRAGMA query_only = ON"));
    }

    QList<Category *> imported;
    QString error;
    QVERIFY(!CatalogueTransfer::importCatalogue(store, source, &imported, &error));
    QVERIFY(imported.isEmpty());
    QVERIFY2(error.contains(message), qPrintable(error));
    // Every refusal names the file it was about as well as the cause.
    QVERIFY2(error.contains(source), qPrintable(error));
    // Switched back for every row so the connection is left as found; SQLite still allows reads
    // while query-only is on.
    QSqlQuery(QSqlDatabase::database()).exec("PRAGMA query_only = OFF");
    QCOMPARE(contents(), before);
}

void TestCatalogueTransfer::exportRefusesWhatIsNoFile()
{
    enter("catalogue");
    DataManager store;
    buildCatalogue(store);
    QCOMPARE(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    QString error;
    QVERIFY(!CatalogueTransfer::exportCatalogue(store, path("fifo"), &error));
    QVERIFY2(error.contains("not a regular file"), qPrintable(error));
    // A folder that does not exist gives a different message from a target that is no regular
    // file.
    QVERIFY(!CatalogueTransfer::exportCatalogue(store, path("no/such/folder/out.json"), &error));
    QVERIFY2(error.contains("cannot be written"), qPrintable(error));

    // An existing export is replaced whole.
    QFile old(path("out.json"));
    // The old file is larger than the export; the check reads only its start.
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write(QByteArray(100000, 'x')) == 100000);
    old.close();
    QVERIFY(CatalogueTransfer::exportCatalogue(store, path("out.json"), &error));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QVERIFY(old.readAll().startsWith("{"));
}

// The command line's work when no program runs: each function opens the catalogue of the current
// folder, does its job and lets the file go again.
void TestCatalogueTransfer::withoutRunningProgram()
{
    enter("first");
    {
        DataManager store;
        buildCatalogue(store);
    }
    // Starts at -1 so the check below shows the function set it: 3 categories exported.
    int count = -1;
    QString error;
    QVERIFY2(CatalogueTransfer::exportCurrentCatalogue(path("catalogue.json"), &count, &error),
             qPrintable(error));
    QCOMPARE(count, 3);
    QStringList original;
    {
        // A store is opened only so that contents can read the catalogue through the default
        // connection; it is closed again before the import.
        DataManager store;
        original = contents();
    }

    enter("second");
    QVERIFY2(CatalogueTransfer::importIntoCurrentCatalogue(path("catalogue.json"), &count, &error),
             qPrintable(error));
    QCOMPARE(count, 3);
    // Opened after the import, to read what importIntoCurrentCatalogue left in the second folder's
    // catalogue.
    DataManager store;
    QCOMPARE(contents(), original);
}

QTEST_MAIN(TestCatalogueTransfer)
#include "tst_cataloguetransfer.moc"
