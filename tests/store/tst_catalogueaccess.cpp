// SPDX-License-Identifier: GPL-3.0-or-later
// What the store makes of a catalogue it cannot fully use: not a file at all, a file it may only
// read, a file that another process holds. The catalogue is never taken for an empty one, nothing
// blocks, and every refused change says why.

#include "../support/PermissionBits.h"
#include "store/Category.h"
#include "store/DataManager.h"
#include "store/RunItem.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

const QString kFatal = "Fatal Error: Can't open required Database.";

QStringList g_statements;

int traceStatement(unsigned, void *, void *, void *sql)
{
    g_statements << QString::fromUtf8(static_cast<const char *>(sql));
    return 0;
}

int installTrace(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traceStatement, nullptr);
    return SQLITE_OK;
}

QStringList g_messages;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_messages << text;
}

// A catalogue as the program leaves it: "Tools" with three items that have icons, and "Empty".
void writeCatalogue()
{
    DataManager store;
    std::unique_ptr<Category> tools(store.addCategory(0, "Tools"));
    std::unique_ptr<Category> empty(store.addCategory(1, "Empty"));
    QVERIFY(tools && empty);
    for (int i = 0; i < 3; ++i) {
        auto *item = new RunItem;
        item->setCategoryId(tools->id());
        item->setPosition(i);
        item->setName(QString("tool %1").arg(i));
        item->setFilePath(QString("/usr/bin/tool-%1").arg(i));
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(QColor::fromHsv(i * 90, 200, 200));
        item->setIcon(QPixmap::fromImage(image));
        QVERIFY(store.addRunItem(item));
        tools->addRunItem(item);
    }
}

QByteArray folderState(const QString &path)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QDir folder(path);
    for (const QFileInfo &entry : folder.entryInfoList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        hash.addData(entry.fileName().toUtf8());
        QFile file(entry.filePath());
        if (entry.isFile() && file.open(QIODevice::ReadOnly))
            hash.addData(file.readAll());
    }
    return hash.result();
}

// Every write operation of the store once; each must be refused and say so.
int attemptEveryWrite(DataManager &store)
{
    QSignalSpy refused(&store, &DataManager::writeRefused);
    Category category;
    category.setId(1);
    auto *item = new RunItem;
    item->setName("new");
    item->setFilePath("/usr/bin/new");
    item->setCategoryId(1);
    category.addRunItem(item);
    int failures = 0;
    failures += store.addCategory(2, "Added") == nullptr;
    failures += store.addRunItem(item) == nullptr;
    item->setId(1);
    failures += !store.deleteRunItem(item);
    failures += !store.deleteCategory(&category);
    store.updateCategory(&category);
    store.updateRunItem(item);
    QMetaObject::invokeMethod(&store, "updateItemPositions", Q_ARG(Category *, &category));
    QMetaObject::invokeMethod(&store, "updateRunItemCategory", Q_ARG(RunItem *, item));
    failures += !store.vacuum();
    // vacuum is no change of the user's and is skipped without a word.
    return refused.count() == 8 ? failures : -refused.count();
}

} // namespace

class TestCatalogueAccess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refusesWhatIsNoCatalogue_data();
    void refusesWhatIsNoCatalogue();
    void readOnlyCatalogueShowsItsItems_data();
    void readOnlyCatalogueShowsItsItems();
    void heldCatalogueFailsAtOnce();
    void writableCatalogueWaitsBriefly();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_startDir;
};

void TestCatalogueAccess::initTestCase()
{
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(installTrace));
    m_startDir = QDir::currentPath();
}

void TestCatalogueAccess::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    g_statements.clear();
    g_messages.clear();
}

void TestCatalogueAccess::cleanup()
{
    QDir::setCurrent(m_startDir);
    ::chmod(QFile::encodeName(m_dir->path()).constData(), 0700);
    ::chmod(QFile::encodeName(m_dir->filePath("Pexo.sqlite")).constData(), 0600);
    m_dir.reset();
}

void TestCatalogueAccess::refusesWhatIsNoCatalogue_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason");
    QTest::addRow("FIFO") << "fifo"
                          << "is not a regular file";
    QTest::addRow("folder") << "folder"
                            << "is a folder";
    QTest::addRow("new catalogue in a read-only folder") << "read-only folder"
                                                         << "cannot be created here";
    QTest::addRow("catalogue nobody may read") << "unreadable"
                                               << "cannot be opened";
}

void TestCatalogueAccess::refusesWhatIsNoCatalogue()
{
    QFETCH(QString, setup);
    QFETCH(QString, reason);
    if (setup == "fifo")
        QCOMPARE(::mkfifo("Pexo.sqlite", 0600), 0);
    if (setup == "folder")
        QVERIFY(QDir().mkdir("Pexo.sqlite"));
    if (setup == "read-only folder")
        QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), 0555), 0);
    if (setup == "unreadable") {
        writeCatalogue();
        QCOMPARE(::chmod("Pexo.sqlite", 0), 0);
    }
    const QByteArray before = folderState(m_dir->path());
    g_statements.clear();

    {
        PermissionBitsApply asUser;
        QVERIFY(asUser.isActive());
        const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        DataManager store;
        qInstallMessageHandler(previous);

        QCOMPARE(store.access(), DataManager::Access::Unavailable);
        QVERIFY(!store.isWritable());
        QVERIFY2(store.accessProblem().contains(reason), qPrintable(store.accessProblem()));
        QVERIFY(store.accessProblem().contains(QDir(m_dir->path()).filePath("Pexo.sqlite")));
        // The line of old on the error output stays, followed by the reason.
        QCOMPARE(g_messages.value(0), kFatal);
        QCOMPARE(g_messages.size(), 2);
        QVERIFY(store.loadCategories().isEmpty());
        QCOMPARE(attemptEveryWrite(store), 5);
    }
    QCOMPARE(g_statements.filter("CREATE"), QStringList());
    QCOMPARE(folderState(m_dir->path()), before);
    if (setup == "fifo") {
        struct stat status = {};
        QCOMPARE(::stat("Pexo.sqlite", &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
    }
}

void TestCatalogueAccess::readOnlyCatalogueShowsItsItems_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addRow("read-only folder") << "folder";
    QTest::addRow("read-only file") << "file";
    QTest::addRow("read-only folder, rollback journal") << "journal";
}

void TestCatalogueAccess::readOnlyCatalogueShowsItsItems()
{
    QFETCH(QString, setup);
    writeCatalogue();
    if (setup == "journal") {
        sqlite3 *side = nullptr;
        QCOMPARE(sqlite3_open("Pexo.sqlite", &side), SQLITE_OK);
        QCOMPARE(sqlite3_exec(side, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(side);
    }
    if (setup == "file")
        QCOMPARE(::chmod("Pexo.sqlite", 0444), 0);
    else
        QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), 0555), 0);
    const QByteArray before = folderState(m_dir->path());

    {
        PermissionBitsApply asUser;
        QVERIFY(asUser.isActive());
        DataManager store;
        QCOMPARE(store.access(), DataManager::Access::ReadOnly);
        QVERIFY(!store.isWritable());
        QVERIFY2(store.accessProblem().contains("read-only"), qPrintable(store.accessProblem()));
        QVERIFY(!store.continuePendingBackup(1)); // no backup of what cannot change

        const QList<Category *> categories = store.loadCategories();
        QCOMPARE(categories.size(), 2);
        QCOMPARE(categories.at(0)->name(), QString("Tools"));
        QStringList names;
        for (const RunItem *item : categories.at(0)->runItems()) {
            names << item->name();
            QVERIFY(!item->icon().isNull());
        }
        QCOMPARE(names, (QStringList{"tool 0", "tool 1", "tool 2"}));
        QCOMPARE(categories.at(1)->name(), QString("Empty"));
        qDeleteAll(categories);

        QCOMPARE(attemptEveryWrite(store), 5);
    }
    // Not a byte written, no log, journal or backup left beside it.
    QCOMPARE(folderState(m_dir->path()), before);
}

void TestCatalogueAccess::heldCatalogueFailsAtOnce()
{
    writeCatalogue();
    const QByteArray before = folderState(m_dir->path());
    const QString sqlite = QStandardPaths::findExecutable("sqlite3");
    QVERIFY2(!sqlite.isEmpty(), "the sqlite3 command-line program is needed (scripts/install-deps)");
    QProcess holder;
    holder.start(sqlite, {"Pexo.sqlite"});
    QVERIFY(holder.waitForStarted());
    holder.write("PRAGMA locking_mode = EXCLUSIVE;\nBEGIN EXCLUSIVE;\nSELECT 'held';\n");
    QByteArray output;
    while (!output.contains("held")) {
        QVERIFY2(holder.waitForReadyRead(10000), holder.readAllStandardError().constData());
        output += holder.readAllStandardOutput();
    }
    g_statements.clear();

    {
        const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        DataManager store;
        qInstallMessageHandler(previous);
        QCOMPARE(store.access(), DataManager::Access::Unavailable);
        QVERIFY2(store.accessProblem().contains("in use by another program"),
                 qPrintable(store.accessProblem()));
        QVERIFY(g_messages.contains(kFatal));
        QVERIFY(store.loadCategories().isEmpty());
        QCOMPARE(attemptEveryWrite(store), 5);
    }
    // One short wait at the first statement that met the lock, and no statement after it: the old
    // minute came from waiting again at every one.
    QCOMPARE(g_statements.filter("PRAGMA synchronous"), QStringList());
    QCOMPARE(g_statements.filter("CREATE"), QStringList());
    QVERIFY(g_statements.filter("sqlite_master").isEmpty());

    // The holder was not disturbed and the file is as it was.
    holder.write("SELECT count(*) FROM RunItem;\n");
    output.clear();
    while (!output.contains('3')) {
        QVERIFY(holder.waitForReadyRead(10000));
        output += holder.readAllStandardOutput();
    }
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));
    QCOMPARE(folderState(m_dir->path()), before);
}

void TestCatalogueAccess::writableCatalogueWaitsBriefly()
{
    writeCatalogue();
    DataManager store;
    QCOMPARE(store.access(), DataManager::Access::Writable);
    QVERIFY(store.isWritable());
    QCOMPARE(store.accessProblem(), QString());
    QSqlQuery query(QSqlDatabase::database());
    QVERIFY(query.exec("PRAGMA busy_timeout") && query.next());
    QCOMPARE(query.value(0).toInt(), 250);
}

QTEST_MAIN(TestCatalogueAccess)
#include "tst_catalogueaccess.moc"
