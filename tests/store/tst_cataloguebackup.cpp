// SPDX-License-Identifier: GPL-3.0-or-later
// The daily backups of the catalogue: a copy made through SQLite's online backup while the program
// holds the catalogue open, one file a day, the last seven days kept, taken before the first write.

#include "store/BackupSchedule.h"
#include "store/CatalogueBackup.h"
#include "store/CatalogueConnection.h"
#include "store/CatalogueWriter.h"
#include "store/Category.h"
#include "store/DataManager.h"
#include "store/RunItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

RunItem *newItem(int categoryId, int number)
{
    auto *item = new RunItem;
    item->setCategoryId(categoryId);
    item->setPosition(number);
    item->setName(QString("item %1").arg(number));
    item->setFilePath(QString("/usr/bin/item-%1").arg(number));
    item->setArguments(number % 2 ? QString("--n %1").arg(number) : QString());
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv(number * 29 % 360, 180, 220));
    item->setIcon(QPixmap::fromImage(image));
    return item;
}

// Adds `count` items to a new category, each in a transaction of its own; `store` is a DataManager or
// the writer of a Start.
template <typename Store> void addItems(Store &store, const QString &category, int count)
{
    std::unique_ptr<Category> added(store.addCategory(0, category));
    QVERIFY(added);
    for (int i = 0; i < count; ++i) {
        RunItem *item = newItem(added->id(), i);
        QVERIFY(store.addRunItem(item));
        added->addRunItem(item);
    }
}

// Every row of both tables, every column, as text; on `connection`.
QStringList dump(const QString &connection)
{
    QStringList rows;
    QSqlQuery query(QSqlDatabase::database(connection));
    for (const char *sql :
         {"SELECT * FROM Category ORDER BY cat_id", "SELECT * FROM RunItem ORDER BY ri_id"}) {
        if (!query.exec(QLatin1String(sql)))
            return {"query failed: " + QString::fromLatin1(sql)};
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i) {
                const QVariant value = query.value(i);
                values << (value.typeId() == QMetaType::QByteArray
                               ? QString::fromLatin1(value.toByteArray().toHex())
                               : value.toString());
            }
            rows << values.join('|');
        }
    }
    return rows;
}

// A connection of its own to a backup file, which must be a complete, sound database.
class BackupFile
{
public:
    explicit BackupFile(const QString &path)
    {
        QSqlDatabase database = QSqlDatabase::addDatabase("QSQLITE", name);
        database.setDatabaseName(path);
        database.setConnectOptions("QSQLITE_OPEN_READONLY");
        database.open();
    }
    ~BackupFile()
    {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    Q_DISABLE_COPY_MOVE(BackupFile)

    QString integrity() const
    {
        QSqlQuery query(QSqlDatabase::database(name));
        return query.exec("PRAGMA integrity_check") && query.next() ? query.value(0).toString() : "no answer";
    }
    QStringList rows() const { return dump(name); }

    const QString name = "backup";
};

// One start of the program on a day of the test's choosing: the catalogue's connection with the backup
// schedule and the writer, as DataManager puts them together for the day it runs on.
struct Start
{
    explicit Start(const QDate &day) : backups(catalogue, day), writer(catalogue, backups) {}

    CatalogueConnection catalogue;
    BackupSchedule backups;
    CatalogueWriter writer;
};

} // namespace

class TestCatalogueBackup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copyWhileOpenHoldsEveryCommittedRow();
    void onePerDaySevenDaysKept();
    void takenBeforeTheFirstWrite_data();
    void takenBeforeTheFirstWrite();
    void restoredBackupOpens();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_startDir;
};

void TestCatalogueBackup::init()
{
    m_startDir = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestCatalogueBackup::cleanup()
{
    QDir::setCurrent(m_startDir);
    m_dir.reset();
}

void TestCatalogueBackup::copyWhileOpenHoldsEveryCommittedRow()
{
    {
        DataManager first;
        addItems(first, "Tools", 1);
    }
    DataManager store;
    // Rows committed on the store's connection that the day's backup has not seen yet (as a start after
    // a crash finds them): the last commits are still in the write-ahead log, not in the file itself.
    QSqlQuery insert(QSqlDatabase::database());
    QVERIFY(insert.prepare(
        "INSERT INTO RunItem (cat_id, position, name, iconData) VALUES (1, :n, :name, :icon)"));
    for (int i = 1; i < 120; ++i) {
        insert.bindValue(":n", i);
        insert.bindValue(":name", QString("item %1").arg(i));
        insert.bindValue(":icon", QByteArray(500, char(i)));
        QVERIFY(insert.exec());
    }
    QVERIFY(QFileInfo("Pexo.sqlite-wal").size() > 0);
    const QStringList committed = dump(QLatin1String(QSqlDatabase::defaultConnection));
    QCOMPARE(committed.size(), 121);

    while (store.continuePendingBackup(16)) {
    }
    const QString copy = CatalogueBackup("Pexo.sqlite").fileFor(QDate::currentDate());
    {
        BackupFile backup(copy);
        QCOMPARE(backup.integrity(), QString("ok"));
        QCOMPARE(backup.rows(), committed);
    }
    // The store goes on as before, and the copy holds its own state.
    addItems(store, "More", 1);
    BackupFile backup(copy);
    QCOMPARE(backup.rows().size(), 121);
}

void TestCatalogueBackup::onePerDaySevenDaysKept()
{
    {
        DataManager store;
        addItems(store, "Tools", 3);
    }
    const CatalogueBackup backups("Pexo.sqlite");
    QCOMPARE(backups.folder(), QDir(m_dir->path()).filePath("backups"));
    QVERIFY(QDir().mkpath(backups.folder()));
    QFile foreign(QDir(backups.folder()).filePath("notes.txt"));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.close();
    QFile leftover(QDir(backups.folder()).filePath(".Pexo-2024-03-10.sqlite.part"));
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    const QDate first(2024, 3, 1);
    {
        Start start(first);
        QVERIFY(start.backups.takeNow());
    }
    QCOMPARE(backups.files(), QStringList{backups.fileFor(first)});
    QCOMPARE(QFileInfo(backups.fileFor(first)).fileName(), QString("Pexo-2024-03-01.sqlite"));

    // A later start on the same day keeps the day's first copy.
    {
        Start later(first);
        addItems(later.writer, "Later", 1);
        QVERIFY(later.backups.takeNow());
    }
    QCOMPARE(BackupFile(backups.fileFor(first)).rows().size(), 4);

    // Days without a start leave no file; only the newest seven files stay.
    QList<QDate> days;
    for (int offset : {2, 3, 5, 8, 9, 10, 11, 14}) {
        days << first.addDays(offset);
        Start start(days.last());
        QVERIFY(start.backups.takeNow());
    }
    QStringList expected;
    for (int i = days.size() - 1; i >= days.size() - CatalogueBackup::DaysKept; --i)
        expected << backups.fileFor(days.at(i));
    QCOMPARE(backups.files(), expected);
    QVERIFY(!QFile::exists(backups.fileFor(first)));
    QVERIFY(foreign.exists());
    QVERIFY(!leftover.exists()); // the part of a copy that was cut short on that day
    for (const QString &file : backups.files())
        QCOMPARE(BackupFile(file).integrity(), QString("ok"));
}

void TestCatalogueBackup::takenBeforeTheFirstWrite_data()
{
    QTest::addColumn<QString>("firstWrite");
    QTest::addRow("add a category") << "category";
    QTest::addRow("move items") << "positions";
    QTest::addRow("compact at quit") << "vacuum";
    QTest::addRow("no write: taken at once") << "none";
    QTest::addRow("no write: taken in slices") << "slices";
    QTest::addRow("a write while the slices are under way") << "slices then category";
}

void TestCatalogueBackup::takenBeforeTheFirstWrite()
{
    QFETCH(QString, firstWrite);
    QStringList before;
    {
        DataManager store;
        QVERIFY(!store.continuePendingBackup(1)); // a new catalogue has nothing to keep
        addItems(store, "Tools", 5);
        before = dump(QLatin1String(QSqlDatabase::defaultConnection));
    }
    const CatalogueBackup backups("Pexo.sqlite");
    QVERIFY(backups.files().isEmpty());

    DataManager store;
    QList<Category *> categories = store.loadCategories();
    QVERIFY(backups.files().isEmpty()); // reading takes none
    if (firstWrite.startsWith("slices")) {
        QVERIFY(store.continuePendingBackup(1)); // one page of several
        QVERIFY(backups.files().isEmpty());      // not under its name before it is complete
        QVERIFY(!QDir(backups.folder()).entryList({".Pexo-*.part"}, QDir::Files | QDir::Hidden).isEmpty());
        if (firstWrite == "slices") {
            while (store.continuePendingBackup(1)) {
            }
        } else {
            delete store.addCategory(1, "After");
        }
    } else if (firstWrite == "category") {
        delete store.addCategory(1, "After");
    } else if (firstWrite == "positions") {
        categories.first()->moveRunItem(0, 4);
        QMetaObject::invokeMethod(&store, "updateItemPositions", Q_ARG(Category *, categories.first()));
    } else if (firstWrite == "vacuum") {
        QVERIFY(store.vacuum());
    } else {
        QVERIFY(!store.continuePendingBackup(-1)); // all of it in one slice
    }
    qDeleteAll(categories);
    QVERIFY(!store.continuePendingBackup(1)); // no further copy is due from this start
    QCOMPARE(backups.files(), QStringList{backups.fileFor(QDate::currentDate())});
    // Nothing but the day's file is left in the folder.
    QCOMPARE(QDir(backups.folder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    BackupFile backup(backups.files().first());
    QCOMPARE(backup.integrity(), QString("ok"));
    QCOMPARE(backup.rows(), before);
    if (firstWrite.contains("category") || firstWrite == "positions")
        QVERIFY(dump(QLatin1String(QSqlDatabase::defaultConnection)) != before);
}

// What the README tells a user to do: with the program not running, put a backup in the catalogue's place.
void TestCatalogueBackup::restoredBackupOpens()
{
    QString backupFile;
    {
        DataManager first;
        addItems(first, "Tools", 4);
    }
    {
        DataManager second;
        QVERIFY(!second.continuePendingBackup(-1));
        backupFile = CatalogueBackup("Pexo.sqlite").files().value(0);
        QVERIFY(!backupFile.isEmpty());
        addItems(second, "Mistake", 2);
    }
    QVERIFY(QFile::remove("Pexo.sqlite"));
    QVERIFY(QFile::copy(backupFile, "Pexo.sqlite"));

    DataManager restored;
    QCOMPARE(restored.access(), DataManager::Access::Writable);
    const QList<Category *> categories = restored.loadCategories();
    QCOMPARE(categories.size(), 1);
    QCOMPARE(categories.first()->name(), QString("Tools"));
    QCOMPARE(categories.first()->runItems().size(), 4);
    qDeleteAll(categories);
    std::unique_ptr<Category> added(restored.addCategory(1, "Goes on"));
    QVERIFY(added);
}

QTEST_MAIN(TestCatalogueBackup)
#include "tst_cataloguebackup.moc"
