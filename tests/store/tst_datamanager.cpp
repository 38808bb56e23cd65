// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Category.h"
#include "store/DataManager.h"
#include "store/RunItem.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>
#include <sqlite3.h>

namespace {

// The exact CREATE text the store is expected to run for Category. Traced statements are compared
// with it character for character, so any change to the store's SQL has to be made here too.
// sqlite_master keeps the text without "IF NOT EXISTS ", which is why createsSchemaAndSettings
// strips that clause before comparing.
const QString kCategorySql = "CREATE TABLE IF NOT EXISTS Category (cat_id INTEGER NOT NULL PRIMARY KEY ASC "
                             "AUTOINCREMENT, position INTEGER NOT NULL, name varchar(128))";
// The store's exact CREATE text for RunItem. The FOREIGN KEY clause is part of the stored text,
// but the store turns foreign_keys off. Because of that, a row whose cat_id matches no category
// can still be inserted, as the orphan in loadRepairsPositions is.
const QString kRunItemSql =
    "CREATE TABLE IF NOT EXISTS RunItem (ri_id INTEGER NOT NULL PRIMARY KEY ASC AUTOINCREMENT, cat_id "
    "INTEGER "
    "NOT NULL, position INTEGER NOT NULL, name varchar(128), filePath varchar(255), arguments varchar(255), "
    "workingDirectory varchar(255), iconPath varchar(255), iconData blob, FOREIGN KEY (cat_id) REFERENCES "
    "Category(cat_id))";
// The one message text that unopenableCatalogue looks for among the two messages the store logs
// when it cannot use its file.
const QString kFatal = "Fatal Error: Can't open required Database.";

// Every statement that SQLite starts, in any connection of this process, through its trace hook: the
// tests see exactly which SQL the store runs, including statements that change nothing.
QStringList g_statements;

// Callback for SQLITE_TRACE_STMT. Its last argument is the statement's unexpanded UTF-8 text, with
// parameter names such as :ri_id left in place, which is the form the expected lists use. For
// programs that triggers run, SQLite passes a line starting with "--", which
// changeRefusedHalfwayIsRolledBack filters out. It returns 0 as the trace interface requires.
int traceStatement(unsigned, void *, void *, void *sql)
{
    // One global list for every connection. init clears it before each test and each data row, and
    // tests clear it again before the calls they check, so setup statements drop out.
    g_statements << QString::fromUtf8(static_cast<const char *>(sql));
    return 0;
}

// Has the signature of an SQLite auto-extension entry point. Once initTestCase registers it,
// SQLite calls it for every connection opened later in this process, the store's and
// SideConnection's alike, so each of them is traced. Returning SQLITE_OK lets the open go on.
int installTrace(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    // The context pointer is null because traceStatement writes to the global list and needs no
    // state of its own.
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traceStatement, nullptr);
    return SQLITE_OK;
}

QStringList statementsStartingWith(const QString &prefix)
{
    QStringList found;
    for (const QString &statement : std::as_const(g_statements))
        if (statement.startsWith(prefix))
            found << statement;
    return found;
}

// Messages written while an instance is alive.
struct MessageLog
{
    // Clears the shared list first, so texts() shows only what came after the newest instance.
    // When two instances nest, as log and insertLog do in failuresAreLoggedWithStatement, the
    // inner one hides the outer one's messages. It also installs record as the handler and keeps
    // the earlier handler for the destructor.
    MessageLog()
    {
        messages().clear();
        previous = qInstallMessageHandler(&MessageLog::record);
    }
    // Puts back the handler that was active before this instance. Copying and moving are disabled,
    // so the restore happens exactly once per install.
    ~MessageLog() { qInstallMessageHandler(previous); }
    Q_DISABLE_COPY_MOVE(MessageLog)

    static QList<QPair<QtMsgType, QString>> &messages()
    {
        static QList<QPair<QtMsgType, QString>> list;
        return list;
    }
    // Drops the message types. Tests that check the type, such as failuresAreLoggedWithStatement,
    // read messages() directly.
    static QStringList texts()
    {
        QStringList list;
        for (const auto &message : std::as_const(messages()))
            list << message.second;
        return list;
    }
    // Has QtMessageHandler's signature and ignores the context. While an instance is alive,
    // messages are only stored, not passed on to the earlier handler.
    static void record(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        messages().append({type, text});
    }

    QtMessageHandler previous = nullptr;
};

// Draws a repeatable 32x32 ARGB32 picture that differs by seed. The hue is seed*47 mod 360 and the
// ellipse starts at x = 2 + seed%8, so seed 5 gives hue 235 and x 7, and the seed is written in
// the middle. Comparisons can therefore tell icons apart. ARGB32 is also the format loaded icons
// are converted to before comparing.
QImage drawIcon(int seed)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    // A new QImage's pixels are not initialised, so filling first keeps every run's pixels
    // identical for the exact comparisons.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(QColor::fromHsv(seed * 47 % 360, 255, 200));
    painter.drawEllipse(2 + seed % 8, 3, 24, 20);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(seed));
    return image;
}

// Returns a heap record that the caller must own, through a unique_ptr or by handing it to a
// Category. The file path is built from the name, so "x" gives "/usr/bin/x". The key is left
// unset, and the tests treat a key of 0 as not yet stored.
RunItem *newItem(int categoryId, int position, const QString &name)
{
    auto *item = new RunItem;
    item->setCategoryId(categoryId);
    item->setPosition(position);
    item->setName(name);
    item->setFilePath("/usr/bin/" + name);
    return item;
}

// Rows of a query on the store's own connection, or on `connection`; no handle outlives the call.
QList<QVariantList> fetch(const QString &sql,
                          const QString &connection = QLatin1String(QSqlDatabase::defaultConnection))
{
    // Returns each result row as a list of column values. If the query fails, it logs a warning
    // and returns an empty list, so a comparison with expected rows fails instead of crashing. The
    // default connection name reaches the store's own connection.
    QList<QVariantList> rows;
    QSqlQuery query(QSqlDatabase::database(connection));
    if (!query.exec(sql)) {
        qWarning() << "query failed:" << query.lastError().text() << sql;
        return rows;
    }
    while (query.next()) {
        QVariantList row;
        for (int column = 0; column < query.record().count(); ++column)
            row << query.value(column);
        rows << row;
    }
    return rows;
}

// Runs one statement behind the store's back and reports whether it succeeded. Tests use it to add
// and drop triggers, drop tables, toggle query_only and write raw icon bytes.
bool execute(const QString &sql, const QString &connection = QLatin1String(QSqlDatabase::defaultConnection))
{
    QSqlQuery query(QSqlDatabase::database(connection));
    return query.exec(sql);
}

// A second connection to a catalogue file, for setting it up and for reading it after the store is gone.
class SideConnection
{
public:
    // Registers a QSQLITE connection under the fixed name and opens it; whether the open worked is
    // not checked, so a failed open shows up later as empty fetches. Because the name is fixed,
    // tests keep each instance in its own block before making another.
    explicit SideConnection(const QString &file)
    {
        QSqlDatabase database = QSqlDatabase::addDatabase("QSQLITE", name);
        database.setDatabaseName(file);
        database.open();
    }
    // Fetches the handle without opening it, closes it, and removes the registration. The
    // temporary QSqlDatabase is destroyed before removeDatabase runs, so no handle is left behind.
    // createsSchemaAndSettings checks that the file's -shm index has gone once this has run.
    ~SideConnection()
    {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    Q_DISABLE_COPY_MOVE(SideConnection)

    QList<QVariantList> fetch(const QString &sql) const { return ::fetch(sql, name); }
    bool execute(const QString &sql) const { return ::execute(sql, name); }

    // The single connection name that fetch and execute route through.
    const QString name = "side";
};

// The positions held in memory, in list order. Tests compare them with 0..n-1 after a load or a
// write.
QList<int> positionsOf(const Category *category)
{
    QList<int> positions;
    for (const RunItem *item : category->runItems())
        positions << item->position();
    return positions;
}

// The names in list order, used to check the order in which a load or a move left the items.
QStringList namesOf(const Category *category)
{
    QStringList names;
    for (const RunItem *item : category->runItems())
        names << item->name();
    return names;
}

using Categories = std::vector<std::unique_ptr<Category>>;

// Takes ownership of every Category that loadCategories returns, so they are deleted with the
// vector. The order is kept as returned, which the tests expect to be by stored position.
Categories load(DataManager &store)
{
    Categories owned;
    for (Category *category : store.loadCategories())
        owned.emplace_back(category);
    return owned;
}

// A string-based connection from the category's runItemPositionChanged signal to the store's
// updateItemPositions slot. Both objects live in this thread, so the slot runs before moveRunItem
// or insertRunItem returns, and the statements can be checked right after.
void connectSlots(Category *category, DataManager *store)
{
    QObject::connect(category, SIGNAL(runItemPositionChanged(Category *)), store,
                     SLOT(updateItemPositions(Category *)));
}

// Calls the store's updateRunItemCategory by name through the meta-object system. The store lives
// in this thread, so the call runs synchronously and its statements are in g_statements when it
// returns.
void updateRunItemCategory(DataManager &store, RunItem *item)
{
    QMetaObject::invokeMethod(&store, "updateRunItemCategory", Q_ARG(RunItem *, item));
}

// Same as above for updateItemPositions, and it also accepts a null category, which
// callsThatExecuteNothing passes.
void updateItemPositions(DataManager &store, Category *category)
{
    QMetaObject::invokeMethod(&store, "updateItemPositions", Q_ARG(Category *, category));
}

using StoreCall = std::function<bool(DataManager &)>;

} // namespace

// Registers StoreCall with the meta-type system, which QTest::addColumn and QFETCH need for the
// callsThatExecuteNothing rows.
Q_DECLARE_METATYPE(StoreCall)

class TestDataManager : public QObject
{
    Q_OBJECT

private slots:
    // initTestCase runs once, before any test. init and cleanup run around every test function and
    // every data row, so each row gets a fresh folder and an empty statement list.
    void initTestCase();
    void init();
    void cleanup();

    void createsSchemaAndSettings();
    void createsOnlyMissingTables_data();
    void createsOnlyMissingTables();
    void roundTripsEveryColumn_data();
    void roundTripsEveryColumn();
    void updatesRewriteRows();
    void keysAreNeverReused();
    void loadRepairsPositions_data();
    void loadRepairsPositions();
    void positionsStayUniqueAcrossDeleteAddAndMove();
    void changeRefusedHalfwayIsRolledBack_data();
    void changeRefusedHalfwayIsRolledBack();
    void restoreCategoryStoresEverythingUnderNewKeys();
    void updateItemPositionsStoresUnsavedItems();
    void deleteCategoryRemovesItemsFirst();
    void deleteCategoryIsAllOrNothing_data();
    void deleteCategoryIsAllOrNothing();
    void callsThatExecuteNothing_data();
    void callsThatExecuteNothing();
    void undecodableIconsLeaveIconNull_data();
    void undecodableIconsLeaveIconNull();
    void failuresAreLoggedWithStatement();
    void vacuumCompacts();
    void unopenableCatalogue_data();
    void unopenableCatalogue();
    void otherProcessesAreLockedOut();
    void reportedCommitsSurviveKill_data();
    void reportedCommitsSurviveKill();
    void failedCommitIsReportedAndRolledBack();

private:
    // Path of a companion executable expected next to the test binary. The kill and commit-failure
    // tests run it as a separate process, giving it a mode and the temporary folder, and read the
    // lines it prints.
    QString helper() const { return QCoreApplication::applicationDirPath() + "/catalogue_writer"; }

    // Recreated for each test. Resetting it removes the folder together with the catalogue and any
    // log files in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Recorded once in initTestCase. cleanup returns to it.
    QString m_startDir;
};

void TestDataManager::initTestCase()
{
    // Registered before any store opens a connection in this process, so every later connection
    // gets the trace hook. sqlite3_auto_extension takes its entry point as void(*)(), hence the
    // cast.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(installTrace));
    m_startDir = QDir::currentPath();
}

void TestDataManager::init()
{
    // The store opens its catalogue relative to the current folder ("Pexo.sqlite"), so switching
    // into a new empty folder gives each test its own fresh catalogue.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    g_statements.clear();
}

void TestDataManager::cleanup()
{
    // Goes back to the starting folder before the temporary one is removed. This also undoes the
    // "removed" row of unopenableCatalogue, which leaves the process inside a folder that no
    // longer exists.
    QDir::setCurrent(m_startDir);
    m_dir.reset();
}

void TestDataManager::createsSchemaAndSettings()
{
    {
        DataManager store;
        QCOMPARE(statementsStartingWith("PRAGMA"),
                 (QStringList{"PRAGMA foreign_keys = OFF", "PRAGMA locking_mode = EXCLUSIVE",
                              "PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL"}));
        // Only the two CREATE statements run, Category first. Nothing else in the store begins
        // with CREATE.
        QCOMPARE(statementsStartingWith("CREATE"), (QStringList{kCategorySql, kRunItemSql}));
        QVERIFY(load(store).empty());

        std::unique_ptr<Category> category(store.addCategory(0, "Tools"));
        QVERIFY(category);
        std::unique_ptr<RunItem> item(newItem(category->id(), 0, "editor"));
        QVERIFY(store.addRunItem(item.get()));

        // Reads the settings back on the store's own connection. synchronous reports 2 for FULL,
        // and foreign_keys reports 0 for off.
        QCOMPARE(fetch("PRAGMA journal_mode"), (QList<QVariantList>{{"wal"}}));
        QCOMPARE(fetch("PRAGMA synchronous"), (QList<QVariantList>{{2}}));
        QCOMPARE(fetch("PRAGMA locking_mode"), (QList<QVariantList>{{"exclusive"}}));
        QCOMPARE(fetch("PRAGMA foreign_keys"), (QList<QVariantList>{{0}}));
        // The write above gives a -wal file, but because of the exclusive locking there is no -shm
        // file.
        QVERIFY(QFile::exists("Pexo.sqlite-wal"));
        QVERIFY(!QFile::exists("Pexo.sqlite-shm"));
    }
    // Closing folds the log into the file and gives it up.
    QVERIFY(!QFile::exists("Pexo.sqlite-wal"));
    QFile file("Pexo.sqlite");
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The first 100 bytes are SQLite's database header, which begins with a 16-byte signature that
    // includes its terminating NUL. Bytes 18 and 19 hold the file format versions.
    const QByteArray header = file.read(100);
    QVERIFY(header.startsWith(QByteArray("SQLite format 3\0", 16)));
    QCOMPARE(int(header.at(18)), 2); // write-ahead log versions
    QCOMPARE(int(header.at(19)), 2);

    {
        // Opened only after the store is gone, because the store's exclusive lock keeps any other
        // connection out while it is alive.
        SideConnection side(QDir::current().absoluteFilePath("Pexo.sqlite"));
        QCOMPARE(
            side.fetch(
                "SELECT name, sql FROM sqlite_master WHERE name IN ('Category', 'RunItem') ORDER BY name"),
            (QList<QVariantList>{{"Category", QString(kCategorySql).remove("IF NOT EXISTS ")},
                                 {"RunItem", QString(kRunItemSql).remove("IF NOT EXISTS ")}}));
        // The item committed before closing is still in the file.
        QCOMPARE(side.fetch("SELECT count(*) FROM RunItem"), (QList<QVariantList>{{1}}));
    }
    QVERIFY(!QFile::exists("Pexo.sqlite-shm")); // the side connection took its index away with it

    // A file that is already in write-ahead mode gets no shared-memory index either.
    DataManager store;
    // The write recreates the -wal file. Since the store sets exclusive locking again before first
    // touching the file, no -shm file appears, even though the file was already in WAL mode.
    std::unique_ptr<Category> category(store.addCategory(1, "More"));
    QVERIFY(category);
    QVERIFY(QFile::exists("Pexo.sqlite-wal"));
    QVERIFY(!QFile::exists("Pexo.sqlite-shm"));
}

// Each row names the tables created beforehand through a side connection, and the CREATE
// statements the store is then expected to run.
void TestDataManager::createsOnlyMissingTables_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("created");
    QTest::addRow("both exist") << QStringList{kCategorySql, kRunItemSql} << QStringList{};
    QTest::addRow("only Category exists") << QStringList{kCategorySql} << QStringList{kRunItemSql};
    QTest::addRow("only RunItem exists") << QStringList{kRunItemSql} << QStringList{kCategorySql};
}

// The side connection sits in its own block so it is closed before the store opens the file and
// takes its exclusive lock.
void TestDataManager::createsOnlyMissingTables()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, created);
    {
        SideConnection side(QDir::current().absoluteFilePath("Pexo.sqlite"));
        for (const QString &sql : std::as_const(existing))
            QVERIFY(side.execute(sql));
    }
    // Clears the side connection's own CREATE statements, so only the store's are compared.
    g_statements.clear();
    MessageLog log;
    DataManager store;
    QCOMPARE(statementsStartingWith("CREATE"), created);
    // Finding tables that already exist must not be reported as any kind of problem.
    QCOMPARE(MessageLog::texts(), QStringList());
    // Whatever existed before, both tables are there afterwards.
    QCOMPARE(fetch("SELECT count(*) FROM sqlite_master WHERE name IN ('Category', 'RunItem')"),
             (QList<QVariantList>{{2}}));
}

// Each row gives a value for every text column of an item, plus an icon. Null and empty strings
// have separate rows because the store must keep them apart.
void TestDataManager::roundTripsEveryColumn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("workingDirectory");
    QTest::addColumn<QString>("iconPath");
    QTest::addColumn<QImage>("icon");

    QTest::addRow("every field and an icon") << "Editor"
                                             << "/usr/bin/editor"
                                             << "--new-window \"a b\""
                                             << "/home/user"
                                             << "/usr/share/icons/e.png:3" << drawIcon(5);
    QTest::addRow("null strings, no icon")
        << QString() << QString() << QString() << QString() << QString() << QImage();
    QTest::addRow("empty strings") << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "" << QImage();
    // 300 and 1000 characters exceed the declared varchar(128) and varchar(255), which SQLite does
    // not enforce, so the values must come back whole. The path with a quote and SQL text must be
    // stored as written and leave the table in place.
    QTest::addRow("longer than declared, quotes, non-Latin")
        << QString(300, QChar(0x00e9)) << "/opt/x'; DROP TABLE RunItem; --" << QString(1000, 'a')
        << "/tmp/\u65e5\u672c"
        << "theme-name" << drawIcon(9);
}

void TestDataManager::roundTripsEveryColumn()
{
    QFETCH(QString, name);
    QFETCH(QString, filePath);
    QFETCH(QString, arguments);
    QFETCH(QString, workingDirectory);
    QFETCH(QString, iconPath);
    QFETCH(QImage, icon);

    // Carries the key from the first store's lifetime to the reload after the file has been closed
    // and reopened.
    int itemId = 0;
    {
        DataManager store;
        std::unique_ptr<Category> category(store.addCategory(0, name));
        QVERIFY(category);
        std::unique_ptr<RunItem> item(new RunItem);
        item->setCategoryId(category->id());
        // Position 4 is stored as given. The reload renumbers it to 0, because the item is the
        // category's only one.
        item->setPosition(4);
        item->setName(name);
        item->setFilePath(filePath);
        item->setArguments(arguments);
        item->setWorkingDirectory(workingDirectory);
        item->setIconPath(iconPath);
        // A null QImage gives a null QPixmap. The checks below expect that to be stored as a
        // zero-length blob, not as NULL.
        item->setIcon(QPixmap::fromImage(icon));
        QCOMPARE(store.addRunItem(item.get()), item.get());
        QVERIFY(item->id() > 0);
        itemId = item->id();

        // Null strings are NULL, empty ones empty text; no icon is a zero-length value, an icon a PNG file.
        const QVariantList row =
            fetch("SELECT typeof(name), typeof(arguments), typeof(iconData), iconData FROM RunItem").value(0);
        QCOMPARE(row.value(0).toString(), name.isNull() ? "null" : "text");
        QCOMPARE(row.value(1).toString(), arguments.isNull() ? "null" : "text");
        QCOMPARE(row.value(2).toString(), "blob");
        const QByteArray stored = row.value(3).toByteArray();
        // The stored bytes must begin with the 8-byte PNG signature exactly when an icon was
        // given.
        QCOMPARE(stored.startsWith("\x89PNG\r\n\x1a\n"), !icon.isNull());
        QCOMPARE(stored.isEmpty(), icon.isNull());
        QCOMPARE(fetch("SELECT position FROM RunItem"), (QList<QVariantList>{{4}}));
    }

    // A second store reopens the same file, so every value below comes from disk, not from memory.
    DataManager store;
    const Categories categories = load(store);
    QCOMPARE(categories.size(), size_t(1));
    QCOMPARE(categories.front()->name(), name);
    // QString compares null and empty strings as equal, so whether the value is null has to be
    // checked separately.
    QCOMPARE(categories.front()->name().isNull(), name.isNull());
    QCOMPARE(categories.front()->runItems().size(), 1);
    const RunItem *loaded = categories.front()->runItemAt(0);
    QCOMPARE(loaded->id(), itemId);
    QCOMPARE(loaded->categoryId(), categories.front()->id());
    QCOMPARE(loaded->position(), 0); // numbered from 0 on load: it is the category's first item
    QCOMPARE(loaded->name(), name);
    QCOMPARE(loaded->filePath(), filePath);
    QCOMPARE(loaded->arguments(), arguments);
    QCOMPARE(loaded->arguments().isNull(), arguments.isNull());
    QCOMPARE(loaded->workingDirectory(), workingDirectory);
    QCOMPARE(loaded->iconPath(), iconPath);
    QCOMPARE(loaded->icon().isNull(), icon.isNull());
    if (!icon.isNull())
        QCOMPARE(loaded->icon().toImage().convertToFormat(QImage::Format_ARGB32), icon);
}

void TestDataManager::updatesRewriteRows()
{
    int itemId = 0;
    int otherCategoryId = 0;
    {
        DataManager store;
        std::unique_ptr<Category> first(store.addCategory(0, "First"));
        std::unique_ptr<Category> second(store.addCategory(1, "Second"));
        QVERIFY(first && second);
        otherCategoryId = second->id();
        std::unique_ptr<RunItem> item(newItem(first->id(), 0, "before"));
        item->setArguments("-a");
        item->setIcon(QPixmap::fromImage(drawIcon(1)));
        QVERIFY(store.addRunItem(item.get()));
        itemId = item->id();

        // Installed after setup, so only messages from the updates below are seen.
        MessageLog log;
        g_statements.clear();
        item->setName("after");
        item->setFilePath("/bin/after");
        item->setArguments(QString());
        item->setWorkingDirectory("/srv");
        item->setIconPath("/icons/after.png");
        item->setIcon(QPixmap::fromImage(drawIcon(2)));
        item->setPosition(7);
        store.updateRunItem(item.get());
        // With no change open, updateRunItem opens its own exclusive transaction: BEGIN, one
        // UPDATE that rewrites every column by key, and COMMIT.
        QCOMPARE(g_statements,
                 (QStringList{"BEGIN EXCLUSIVE TRANSACTION",
                              "UPDATE RunItem SET cat_id=:cat_id, position=:position, name=:name, "
                              "filePath=:filePath, arguments=:arguments, workingDirectory=:workingDirectory, "
                              "iconPath=:iconPath, iconData=:iconData WHERE ri_id=:ri_id",
                              "COMMIT"}));

        item->setCategoryId(second->id());
        // Moves the stored item to the second category through the store's updateRunItemCategory.
        updateRunItemCategory(store, item.get());
        second->setName("Renamed");
        second->setPosition(5);
        // updateCategory writes both the name and the position by key.
        store.updateCategory(second.get());

        // A key that was never stored matches nothing and is no error.
        std::unique_ptr<RunItem> ghost(newItem(first->id(), 0, "ghost"));
        // Key 999 was never stored, so both updates below match no row.
        ghost->setId(999);
        store.updateRunItem(ghost.get());
        updateRunItemCategory(store, ghost.get());
        QCOMPARE(MessageLog::texts(), QStringList());
        // The positions are still 7 and 5 as written. Only the next load renumbers them.
        QCOMPARE(fetch(QString("SELECT position FROM RunItem WHERE ri_id = %1").arg(itemId)),
                 (QList<QVariantList>{{7}}));
        QCOMPARE(fetch(QString("SELECT position FROM Category WHERE cat_id = %1").arg(otherCategoryId)),
                 (QList<QVariantList>{{5}}));
    }

    // Loading numbers the positions 0..n-1 in their order.
    DataManager store;
    // Categories load by stored position, First at 0 and Second at 5, and are renumbered, so
    // Second becomes 1.
    const Categories categories = load(store);
    QCOMPARE(categories.size(), size_t(2));
    QCOMPARE(categories.at(0)->name(), "First");
    QVERIFY(categories.at(0)->runItems().isEmpty());
    const Category *renamed = categories.at(1).get();
    QCOMPARE(renamed->id(), otherCategoryId);
    QCOMPARE(renamed->name(), "Renamed");
    QCOMPARE(renamed->position(), 1);
    QCOMPARE(renamed->runItems().size(), 1);
    const RunItem *item = renamed->runItemAt(0);
    QCOMPARE(item->id(), itemId);
    QCOMPARE(item->position(), 0);
    QCOMPARE(item->name(), "after");
    QCOMPARE(item->filePath(), "/bin/after");
    // Setting a null string earlier wrote NULL, which loads back as a null string, not an empty
    // one.
    QVERIFY(item->arguments().isNull());
    QCOMPARE(item->workingDirectory(), "/srv");
    QCOMPARE(item->iconPath(), "/icons/after.png");
    QCOMPARE(item->icon().toImage().convertToFormat(QImage::Format_ARGB32), drawIcon(2));
}

// AUTOINCREMENT keys must not be handed out again, even after the row with the highest key is
// deleted, within one session and after the file is reopened.
void TestDataManager::keysAreNeverReused()
{
    int lastCategory = 0;
    int lastItem = 0;
    {
        DataManager store;
        std::unique_ptr<Category> a(store.addCategory(0, "a"));
        std::unique_ptr<Category> b(store.addCategory(1, "b"));
        QVERIFY(a && b);
        // On a new table, consecutive inserts get consecutive keys.
        QCOMPARE(b->id(), a->id() + 1);
        std::unique_ptr<RunItem> x(newItem(a->id(), 0, "x"));
        QVERIFY(store.addRunItem(x.get()));
        QVERIFY(store.deleteRunItem(x.get()));
        QVERIFY(store.deleteCategory(b.get()));
        QVERIFY(x->id() > 0); // deleting rows leaves the records alone
        lastCategory = b->id();
        lastItem = x->id();

        // b, the row with the highest category key, was deleted. c must still get a larger key
        // than b had.
        std::unique_ptr<Category> c(store.addCategory(1, "c"));
        std::unique_ptr<RunItem> y(newItem(a->id(), 0, "y"));
        QVERIFY(c && store.addRunItem(y.get()));
        QVERIFY(c->id() > lastCategory);
        QVERIFY(y->id() > lastItem);
        // The newest rows are deleted again, so that when the file is reopened no row holds the
        // highest key handed out.
        QVERIFY(store.deleteCategory(c.get()));
        QVERIFY(store.deleteRunItem(y.get()));
        lastCategory = c->id();
        lastItem = y->id();
    }
    // After reopening, new keys still continue above the largest ones ever used.
    DataManager store;
    std::unique_ptr<Category> d(store.addCategory(1, "d"));
    QVERIFY(d);
    std::unique_ptr<RunItem> z(newItem(d->id(), 0, "z"));
    QVERIFY(store.addRunItem(z.get()));
    QVERIFY(d->id() > lastCategory);
    QVERIFY(z->id() > lastItem);
}

void TestDataManager::loadRepairsPositions_data()
{
    // Positions as a file written by another tool or edited by hand can hold them, in the order of the
    // table's rows.
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<QStringList>("order");
    // stored holds the positions given to a, b, c and d, which are inserted in that order, and
    // order is the load order expected. For "gaps", positions 5, 0, 2 and 9 sort to b(0), c(2),
    // a(5), d(9).
    QTest::addRow("in order") << QList<int>{0, 1, 2, 3} << QStringList{"a", "b", "c", "d"};
    QTest::addRow("gaps") << QList<int>{5, 0, 2, 9} << QStringList{"b", "c", "a", "d"};
    // Deleting a and b left c, d at 2, 3; e and f were added at the count, 2 and 3: the start after
    // that showed c e d f (equal positions in the table's order), and that order is kept.
    QTest::addRow("repeated after deletes and adds")
        << QList<int>{2, 3, 2, 3} << QStringList{"a", "c", "b", "d"};
    QTest::addRow("all equal") << QList<int>{1, 1, 1, 1} << QStringList{"a", "b", "c", "d"};
}

// The lists come in stored order (the table's for equal positions) and are numbered 0..n-1, in memory
// and in the file, so that the next start shows the same and every later write can rely on it.
void TestDataManager::loadRepairsPositions()
{
    QFETCH(QList<int>, stored);
    QFETCH(QStringList, order);
    {
        DataManager store;
        // Categories are stored at positions 3, 1 and 3, so they load as early, late, tied. late
        // and tied tie, and late was inserted first. They are then renumbered 0, 1, 2.
        std::unique_ptr<Category> late(store.addCategory(3, "late"));
        std::unique_ptr<Category> early(store.addCategory(1, "early"));
        std::unique_ptr<Category> tied(store.addCategory(3, "tied"));
        QVERIFY(late && early && tied);
        const QStringList names{"a", "b", "c", "d"};
        for (int i = 0; i < names.size(); ++i) {
            std::unique_ptr<RunItem> item(newItem(early->id(), stored.at(i), names.at(i)));
            QVERIFY(store.addRunItem(item.get()));
        }
        // A row whose category is gone is not loaded.
        std::unique_ptr<RunItem> orphan(newItem(early->id() + 100, 1, "orphan"));
        // Foreign keys are off, so this row with a cat_id matching no category is accepted. It is
        // left out of the position check below, because it is never loaded or renumbered.
        QVERIFY(store.addRunItem(orphan.get()));
    }
    // The first start repairs both lists and writes the repair. The second start must find the
    // same order already stored as 0..n-1.
    for (int start = 0; start < 2; ++start) {
        DataManager store;
        g_statements.clear();
        const Categories categories = load(store);
        QCOMPARE(categories.size(), size_t(3));
        QCOMPARE(categories.at(0)->name(), "early");
        QCOMPARE(categories.at(1)->name(), "late");
        QCOMPARE(categories.at(2)->name(), "tied");
        for (int row = 0; row < 3; ++row)
            QCOMPARE(categories.at(row)->position(), row);
        QCOMPARE(namesOf(categories.at(0).get()), order);
        QCOMPARE(positionsOf(categories.at(0).get()), (QList<int>{0, 1, 2, 3}));
        QVERIFY(categories.at(1)->runItems().isEmpty());
        QCOMPARE(
            fetch("SELECT name, position FROM RunItem WHERE name <> 'orphan' ORDER BY position"),
            (QList<QVariantList>{{order.at(0), 0}, {order.at(1), 1}, {order.at(2), 2}, {order.at(3), 3}}));
        QCOMPARE(fetch("SELECT name FROM Category ORDER BY position"),
                 (QList<QVariantList>{{"early"}, {"late"}, {"tied"}}));
        // Repaired once, in one transaction; the next start finds nothing to do.
        QCOMPARE(statementsStartingWith("BEGIN").size(), start == 0 ? 1 : 0);
        QCOMPARE(statementsStartingWith("COMMIT").size(), start == 0 ? 1 : 0);
    }
}

void TestDataManager::positionsStayUniqueAcrossDeleteAddAndMove()
{
    {
        DataManager store;
        std::unique_ptr<Category> category(store.addCategory(0, "Tools"));
        QVERIFY(category);
        for (const QString &name : QStringList{"a", "b", "c"}) {
            // Each new item takes the current count as its position, so a, b and c get 0, 1 and 2.
            RunItem *item = newItem(category->id(), category->runItems().count(), name);
            QVERIFY(store.addRunItem(item));
            category->addRunItem(item);
        }
        // A delete as the window makes it: the item leaves the list, the items behind it move up, and
        // the row goes with their new positions in one transaction.
        RunItem *middle = category->runItemAt(1);
        category->removeRunItem(middle);
        g_statements.clear();
        {
            // openChange groups the delete and the position writes into one transaction, so they
            // commit together or not at all.
            ChangeScope change = store.openChange();
            QVERIFY(change.isOpen());
            QVERIFY(store.deleteRunItem(middle));
            store.updateItemPositions(category.get());
            QVERIFY(change.commit());
        }
        // The record taken out of the list is the test's to delete, and it stays alive until the
        // scope has finished with it.
        delete middle;
        // updateItemPositions writes every item left in the list: two UPDATEs for a and c, even
        // though only c moved, from 2 to 1.
        QCOMPARE(g_statements,
                 (QStringList{"BEGIN EXCLUSIVE TRANSACTION", "DELETE FROM RunItem WHERE ri_id=:ri_id",
                              "UPDATE RunItem SET position=:position WHERE ri_id=:ri_id",
                              "UPDATE RunItem SET position=:position WHERE ri_id=:ri_id", "COMMIT"}));
        QCOMPARE(fetch("SELECT name, position FROM RunItem ORDER BY ri_id"),
                 (QList<QVariantList>{{"a", 0}, {"c", 1}}));

        // A new item takes the item count as its position, which no other item has.
        RunItem *added = newItem(category->id(), category->runItems().count(), "d");
        QVERIFY(store.addRunItem(added));
        category->addRunItem(added);
        QCOMPARE(fetch("SELECT name, position FROM RunItem ORDER BY ri_id"),
                 (QList<QVariantList>{{"a", 0}, {"c", 1}, {"d", 2}}));
    }
    DataManager store;
    g_statements.clear();
    const Categories categories = load(store);
    QCOMPARE(categories.size(), size_t(1));
    Category *category = categories.front().get();
    QCOMPARE(namesOf(category), (QStringList{"a", "c", "d"}));
    QCOMPARE(positionsOf(category), (QList<int>{0, 1, 2}));
    // The stored positions were already 0..n-1, so the load writes nothing.
    QVERIFY(statementsStartingWith("UPDATE").isEmpty()); // nothing to repair

    // Moving the first of three to the end writes the new order, by key, in one transaction.
    connectSlots(category, &store);
    g_statements.clear();
    // Moving a from 0 to 2 gives c, d, a. The signal reaches updateItemPositions, which opens its
    // own transaction and writes all three items by key.
    category->moveRunItem(0, 2);
    QCOMPARE(g_statements,
             (QStringList{"BEGIN EXCLUSIVE TRANSACTION",
                          "UPDATE RunItem SET position=:position WHERE ri_id=:ri_id",
                          "UPDATE RunItem SET position=:position WHERE ri_id=:ri_id",
                          "UPDATE RunItem SET position=:position WHERE ri_id=:ri_id", "COMMIT"}));
    QCOMPARE(fetch("SELECT name, position FROM RunItem ORDER BY position"),
             (QList<QVariantList>{{"c", 0}, {"d", 1}, {"a", 2}}));
}

void TestDataManager::changeRefusedHalfwayIsRolledBack_data()
{
    // The trigger refuses the change at its first, second or last write.
    QTest::addColumn<QString>("refusing");
    QTest::addColumn<int>("statementsRun"); // statements of the change that reached SQLite
    // statementsRun counts the change's statements after BEGIN, the failing one included. Delete
    // refused: the DELETE only, 1. Position refused: the DELETE and the first position UPDATE, 2.
    // Category refused: the DELETE, two position UPDATEs and the first category UPDATE, 4. In each
    // case the rest of the change is skipped.
    QTest::addRow("delete refused") << "BEFORE DELETE ON RunItem" << 1;
    QTest::addRow("position write refused") << "BEFORE UPDATE OF position ON RunItem" << 2;
    QTest::addRow("category write refused") << "BEFORE UPDATE ON Category" << 4;
}

// A change whose write the catalogue refuses leaves the file as it was, skips its later writes (SQLite
// may have rolled back already), reports the reason, and leaves the connection ready for the next one.
void TestDataManager::changeRefusedHalfwayIsRolledBack()
{
    QFETCH(QString, refusing);
    QFETCH(int, statementsRun);
    DataManager store;
    std::unique_ptr<Category> category(store.addCategory(0, "Tools"));
    std::unique_ptr<Category> other(store.addCategory(1, "Other"));
    QVERIFY(category && other);
    for (const QString &name : QStringList{"a", "b", "c"}) {
        RunItem *item = newItem(category->id(), category->runItems().count(), name);
        QVERIFY(store.addRunItem(item));
        category->addRunItem(item);
    }
    // A trigger on the store's own connection that fails the matching statement with "refused
    // here", which is then expected in lastWriteError.
    QVERIFY(execute(
        QString("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'refused here'); END").arg(refusing)));
    const QList<QVariantList> before = fetch("SELECT ri_id, name, position FROM RunItem ORDER BY ri_id");
    // Taken out of the list as a delete in the window would do it. The unique_ptr owns the record
    // from here on.
    RunItem *first = category->runItemAt(0);
    category->removeRunItem(first);
    std::unique_ptr<RunItem> removed(first);

    g_statements.clear();
    {
        MessageLog log;
        ChangeScope change = store.openChange();
        QVERIFY(change.isOpen());
        // deleteRunItem reports only its own statement: it succeeds unless the delete itself was
        // refused.
        QCOMPARE(store.deleteRunItem(first), statementsRun > 1);
        store.updateItemPositions(category.get());
        // Returns false in every row, because the change has failed by this point or fails at this
        // call.
        QCOMPARE(store.updateCategoryPositions({category.get(), other.get()}), false);
        // The failed change cannot commit. It ends with a ROLLBACK, as the checks below show.
        QVERIFY(!change.commit());
    }
    QVERIFY(store.lastWriteError().contains("refused here"));
    QStringList run; // the trigger's own programs are traced too
    for (const QString &statement : std::as_const(g_statements))
        if (!statement.startsWith("--"))
            run << statement;
    QCOMPARE(run.first(), "BEGIN EXCLUSIVE TRANSACTION");
    // BEGIN, the statements that ran, then ROLLBACK. The category row, for example, gives 1 + 4 +
    // 1 = 6.
    QCOMPARE(run.size(), 1 + statementsRun + 1);
    QCOMPARE(run.last(), "ROLLBACK");
    QCOMPARE(fetch("SELECT ri_id, name, position FROM RunItem ORDER BY ri_id"), before);

    // The next change goes through.
    QVERIFY(execute("DROP TRIGGER refuse"));
    {
        // With the trigger gone, the same change on the same connection commits, leaving b at 0
        // and c at 1.
        ChangeScope change = store.openChange();
        QVERIFY(store.deleteRunItem(first));
        store.updateItemPositions(category.get());
        QVERIFY(store.updateCategoryPositions({category.get(), other.get()}));
        QVERIFY(change.commit());
    }
    QCOMPARE(fetch("SELECT name, position FROM RunItem ORDER BY position"),
             (QList<QVariantList>{{"b", 0}, {"c", 1}}));
}

void TestDataManager::restoreCategoryStoresEverythingUnderNewKeys()
{
    QByteArray png;
    {
        // The PNG bytes are written through a buffer that is closed when the block ends, before
        // png is used.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Bytes that encoding the picture again would not give back.
        QImage image = drawIcon(6);
        image.setText("Comment", "drawn elsewhere");
        image.save(&buffer, "PNG");
    }
    int oldCategory = 0;
    QList<int> oldItems;
    {
        DataManager store;
        std::unique_ptr<Category> first(store.addCategory(0, "First"));
        std::unique_ptr<Category> doomed(store.addCategory(1, "Doomed"));
        QVERIFY(first && doomed);
        for (int i = 0; i < 3; ++i) {
            std::unique_ptr<RunItem> item(newItem(doomed->id(), i, QString("item %1").arg(i)));
            // item 1 gets a null arguments value. The typeof(arguments) column in the query below
            // checks that the restore keeps it NULL.
            item->setArguments(i == 1 ? QString() : QString("--n %1").arg(i));
            item->setWorkingDirectory("/srv");
            item->setIconPath(QString("/icons/%1.png:%1").arg(i));
            QVERIFY(store.addRunItem(item.get()));
        }
        // The icon bytes go straight into the row as a hex literal, so the store never encoded
        // them. The equality check after the restore then shows the store wrote back these exact
        // bytes.
        QVERIFY(execute(QString("UPDATE RunItem SET iconData = x'%1' WHERE name = 'item 1'")
                            .arg(QString::fromLatin1(png.toHex()))));
        oldCategory = doomed->id();
    }
    const QString columns =
        "SELECT position, name, filePath, arguments, workingDirectory, iconPath, iconData, "
        "typeof(arguments) FROM RunItem ORDER BY position";
    // Reopened so the records come from load, including the icon bytes read from the file.
    DataManager store;
    const Categories categories = load(store);
    // Index 1 is Doomed, since categories load by position.
    Category *doomed = categories.at(1).get();
    for (const RunItem *item : doomed->runItems())
        oldItems << item->id();
    // The icon was shown before the delete.
    QVERIFY(!doomed->runItemAt(1)->icon().isNull());
    const QList<QVariantList> before = fetch(columns);
    QVERIFY(store.deleteCategory(doomed));
    QCOMPARE(fetch("SELECT count(*) FROM RunItem"), (QList<QVariantList>{{0}}));

    g_statements.clear();
    QVERIFY(store.restoreCategory(doomed));
    QCOMPARE(statementsStartingWith("BEGIN").size(), 1);
    QCOMPARE(statementsStartingWith("COMMIT").size(), 1);
    QVERIFY(doomed->id() > oldCategory);
    QCOMPARE(fetch(QString("SELECT position, name FROM Category WHERE cat_id = %1").arg(doomed->id())),
             (QList<QVariantList>{{1, "Doomed"}}));
    // The query's columns leave out the keys and cat_id, so the restored rows must match the old
    // ones in everything else.
    QCOMPARE(fetch(columns), before);
    QCOMPARE(fetch(QString("SELECT count(*) FROM RunItem WHERE cat_id = %1").arg(doomed->id())),
             (QList<QVariantList>{{3}}));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(doomed->runItemAt(i)->categoryId(), doomed->id());
        // Items load in position order, which here is also key order, so oldItems.last() is the
        // largest old key.
        QVERIFY(doomed->runItemAt(i)->id() > oldItems.last());
    }

    // Refused, it stores nothing and leaves the records unsaved.
    QVERIFY(store.deleteCategory(doomed));
    // query_only makes every write on the store's connection fail, so the restore is refused.
    QVERIFY(execute("PRAGMA query_only = ON"));
    {
        MessageLog log;
        QVERIFY(!store.restoreCategory(doomed));
    }
    QVERIFY(execute("PRAGMA query_only = OFF"));
    // A refused restore leaves the category and its items with key 0, as unsaved records, and the
    // file holds only First.
    QCOMPARE(doomed->id(), 0);
    QCOMPARE(doomed->runItemAt(0)->id(), 0);
    QCOMPARE(fetch("SELECT count(*) FROM Category"), (QList<QVariantList>{{1}}));
}

void TestDataManager::updateItemPositionsStoresUnsavedItems()
{
    DataManager store;
    std::unique_ptr<Category> category(store.addCategory(0, "Tools"));
    QVERIFY(category);
    RunItem *stored = newItem(category->id(), 0, "stored");
    QVERIFY(store.addRunItem(stored));
    category->addRunItem(stored);
    connectSlots(category.get(), &store);

    // Key 0 and category 0: a record that has never been stored.
    RunItem *fresh = newItem(0, 0, "fresh");
    fresh->setArguments("--x");
    fresh->setIcon(QPixmap::fromImage(drawIcon(3)));
    g_statements.clear();
    // The insert raises the position signal. updateItemPositions then stores the unsaved item with
    // one INSERT and writes the positions, all inside one BEGIN…COMMIT.
    category->insertRunItem(fresh, 0);
    QVERIFY(fresh->id() > stored->id());
    QCOMPARE(statementsStartingWith("BEGIN").size(), 1);
    QCOMPARE(statementsStartingWith("COMMIT").size(), 1);
    QCOMPARE(g_statements.first(), "BEGIN EXCLUSIVE TRANSACTION");
    QCOMPARE(g_statements.last(), "COMMIT");
    QCOMPARE(statementsStartingWith("INSERT INTO RunItem").size(), 1);

    // The fresh item got a new key and the category's key, and took position 0. stored moved to 1.
    // The last column is 1 only for the row with an icon.
    QCOMPARE(fetch("SELECT ri_id, cat_id, position, name, coalesce(arguments, 'NULL'), length(iconData) > 0 "
                   "FROM RunItem ORDER BY position"),
             (QList<QVariantList>{{fresh->id(), category->id(), 0, "fresh", "--x", 1},
                                  {stored->id(), category->id(), 1, "stored", "NULL", 0}}));
}

void TestDataManager::deleteCategoryRemovesItemsFirst()
{
    DataManager store;
    std::unique_ptr<Category> doomed(store.addCategory(0, "doomed"));
    std::unique_ptr<Category> kept(store.addCategory(1, "kept"));
    QVERIFY(doomed && kept);
    for (Category *category : {doomed.get(), kept.get()}) {
        for (int i = 0; i < 2; ++i) {
            RunItem *item = newItem(category->id(), i, category->name() + QString::number(i));
            QVERIFY(store.addRunItem(item));
            category->addRunItem(item);
        }
    }
    g_statements.clear();
    QVERIFY(store.deleteCategory(doomed.get()));
    // The items' rows are deleted before the category's row, inside one transaction.
    QCOMPARE(g_statements,
             (QStringList{"BEGIN EXCLUSIVE TRANSACTION", "DELETE FROM RunItem WHERE cat_id=:cat_id",
                          "DELETE FROM Category WHERE cat_id=:cat_id", "COMMIT"}));
    QCOMPARE(doomed->runItems().size(), 2); // the records are the caller's to delete
    QCOMPARE(fetch("SELECT name FROM Category"), (QList<QVariantList>{{"kept"}}));
    QCOMPARE(fetch("SELECT name FROM RunItem ORDER BY name"), (QList<QVariantList>{{"kept0"}, {"kept1"}}));
}

void TestDataManager::deleteCategoryIsAllOrNothing_data()
{
    QTest::addColumn<QString>("refusingTable");
    // A refusal at the first DELETE, or at the second, which comes after the items' rows are
    // already gone. In both cases the rollback must leave both rows in place.
    QTest::addRow("item rows refuse") << "RunItem";
    QTest::addRow("category row refuses") << "Category";
}

void TestDataManager::deleteCategoryIsAllOrNothing()
{
    QFETCH(QString, refusingTable);
    DataManager store;
    std::unique_ptr<Category> category(store.addCategory(0, "Tools"));
    QVERIFY(category);
    std::unique_ptr<RunItem> item(newItem(category->id(), 0, "editor"));
    QVERIFY(store.addRunItem(item.get()));
    QVERIFY(
        execute(QString("CREATE TRIGGER refuse BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(refusingTable)));

    {
        MessageLog log;
        QVERIFY(!store.deleteCategory(category.get()));
        // Two messages, the error text and then the failing statement, as in
        // failuresAreLoggedWithStatement.
        QCOMPARE(MessageLog::texts().size(), 2);
        QVERIFY(MessageLog::texts().at(0).contains("refused"));
    }
    QCOMPARE(fetch("SELECT count(*) FROM Category"), (QList<QVariantList>{{1}}));
    QCOMPARE(fetch("SELECT count(*) FROM RunItem"), (QList<QVariantList>{{1}}));

    // The connection is outside any transaction again: the next change goes through.
    QVERIFY(execute("DROP TRIGGER refuse"));
    QVERIFY(store.deleteCategory(category.get()));
    QCOMPARE(fetch("SELECT count(*) FROM RunItem"), (QList<QVariantList>{{0}}));
}

void TestDataManager::callsThatExecuteNothing_data()
{
    // Each call returns true when the store answered as expected. Calls that return nothing return
    // true, and the check that no statement ran does the testing.
    QTest::addColumn<StoreCall>("call");
    QTest::addRow("deleteRunItem of an unsaved item") << StoreCall([](DataManager &store) {
        RunItem item;
        return !store.deleteRunItem(&item);
    });
    QTest::addRow("deleteRunItem of null")
        << StoreCall([](DataManager &store) { return !store.deleteRunItem(nullptr); });
    QTest::addRow("deleteCategory of an unsaved category") << StoreCall([](DataManager &store) {
        Category category;
        // The category has key 0 but holds an item, and still nothing may be deleted.
        category.addRunItem(newItem(0, 0, "x"));
        return !store.deleteCategory(&category);
    });
    QTest::addRow("deleteCategory of null")
        << StoreCall([](DataManager &store) { return !store.deleteCategory(nullptr); });
    QTest::addRow("addRunItem of null")
        << StoreCall([](DataManager &store) { return !store.addRunItem(nullptr); });
    QTest::addRow("updateRunItemCategory without category") << StoreCall([](DataManager &store) {
        std::unique_ptr<RunItem> item(newItem(0, 0, "x"));
        // A stored key but category 0: moving the item to no category writes nothing.
        item->setId(1);
        updateRunItemCategory(store, item.get());
        return true;
    });
    QTest::addRow("updateItemPositions of an empty category") << StoreCall([](DataManager &store) {
        Category category;
        // A stored category with no items: no statement runs, not even BEGIN.
        category.setId(1);
        updateItemPositions(store, &category);
        return true;
    });
    QTest::addRow("null records to the updates") << StoreCall([](DataManager &store) {
        store.updateCategory(nullptr);
        store.updateRunItem(nullptr);
        updateItemPositions(store, nullptr);
        updateRunItemCategory(store, nullptr);
        return true;
    });
}

void TestDataManager::callsThatExecuteNothing()
{
    QFETCH(StoreCall, call);
    DataManager store;
    std::unique_ptr<Category> category(store.addCategory(0, "Tools"));
    std::unique_ptr<RunItem> item(newItem(category->id(), 0, "x"));
    QVERIFY(store.addRunItem(item.get()));
    // Clears the setup's statements, so an empty list proves the call itself ran nothing, BEGIN
    // included.
    g_statements.clear();
    QVERIFY(call(store));
    QCOMPARE(g_statements, QStringList());
    QCOMPARE(fetch("SELECT count(*) FROM RunItem"), (QList<QVariantList>{{1}}));
}

void TestDataManager::undecodableIconsLeaveIconNull_data()
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    drawIcon(4).save(&buffer, "PNG");

    // Five iconData values that must each load as a null icon. A QVariant of QByteArray's type
    // with no value binds SQL NULL. The truncated row keeps half of a valid PNG, and the last
    // keeps only its 8-byte signature.
    QTest::addColumn<QVariant>("iconData");
    QTest::addRow("NULL") << QVariant(QMetaType::fromType<QByteArray>());
    QTest::addRow("zero length") << QVariant(QByteArray(""));
    QTest::addRow("text") << QVariant(QByteArray("not an image at all"));
    QTest::addRow("truncated PNG") << QVariant(png.left(png.size() / 2));
    QTest::addRow("PNG signature only") << QVariant(png.left(8));
}

void TestDataManager::undecodableIconsLeaveIconNull()
{
    QFETCH(QVariant, iconData);
    {
        DataManager store;
        std::unique_ptr<Category> category(store.addCategory(0, "Tools"));
        std::unique_ptr<RunItem> item(newItem(category->id(), 3, "broken"));
        item->setIconPath("/icons/broken.png");
        // A real icon is stored first, then overwritten on the store's connection with the row's
        // bytes, bypassing the store.
        item->setIcon(QPixmap::fromImage(drawIcon(1)));
        QVERIFY(store.addRunItem(item.get()));
        QSqlQuery query(QSqlDatabase::database());
        QVERIFY(query.prepare("UPDATE RunItem SET iconData=:data"));
        query.bindValue(":data", iconData);
        QVERIFY(query.exec());
    }
    DataManager store;
    const Categories categories = load(store);
    QCOMPARE(categories.size(), size_t(1));
    QCOMPARE(categories.front()->runItems().size(), 1);
    const RunItem *item = categories.front()->runItemAt(0);
    // The icon fails to decode and is left null, while the other fields load as usual and position
    // 3 is renumbered to 0.
    QVERIFY(item->icon().isNull());
    QCOMPARE(item->name(), "broken");
    QCOMPARE(item->position(), 0);
    QCOMPARE(item->iconPath(), "/icons/broken.png");
}

void TestDataManager::failuresAreLoggedWithStatement()
{
    DataManager store;
    std::unique_ptr<Category> first(store.addCategory(0, "first"));
    std::unique_ptr<Category> second(store.addCategory(1, "second"));
    QVERIFY(first && second);
    // Dropping the table behind the store makes every later statement on RunItem fail.
    QVERIFY(execute("DROP TABLE RunItem"));

    MessageLog log;
    const Categories categories = load(store);
    QCOMPARE(categories.size(), size_t(2));
    QVERIFY(categories.at(0)->runItems().isEmpty());
    // The load still returns both categories, with no items. It logs two debug messages: SQLite's
    // error, then the statement that failed.
    QCOMPARE(MessageLog::texts().size(), 2);
    QVERIFY(MessageLog::texts().at(0).contains("no such table: RunItem"));
    QCOMPARE(MessageLog::texts().at(1), "SELECT * FROM RunItem");
    for (const auto &message : std::as_const(MessageLog::messages()))
        QCOMPARE(message.first, QtDebugMsg);

    // A new log clears the list, so only the insert's messages are counted.
    MessageLog insertLog;
    std::unique_ptr<RunItem> item(newItem(first->id(), 0, "x"));
    QVERIFY(!store.addRunItem(item.get()));
    // The failed insert leaves the record unsaved, with key 0.
    QCOMPARE(item->id(), 0);
    QCOMPARE(MessageLog::texts().size(), 2);
    QVERIFY(MessageLog::texts().at(0).contains("no such table: RunItem"));
    QCOMPARE(
        MessageLog::texts().at(1),
        "INSERT INTO RunItem (cat_id, position, name, filePath, arguments, workingDirectory, iconPath, "
        "iconData) VALUES(:cat_id, :position, :name, :filePath, :arguments, :workingDirectory, :iconPath, "
        ":iconData)");

    // The failed operations left no transaction open behind them.
    std::unique_ptr<Category> third(store.addCategory(2, "third"));
    // Succeeding here shows the failed operations left no transaction open.
    QVERIFY(third);
}

void TestDataManager::vacuumCompacts()
{
    DataManager store;
    std::unique_ptr<Category> category(store.addCategory(0, "Tools"));
    QVERIFY(category);
    // 50 items with 2000-character arguments, about 100 KB, so that deleting them leaves free
    // pages in the file.
    for (int i = 0; i < 50; ++i) {
        std::unique_ptr<RunItem> item(newItem(category->id(), i, QString("item%1").arg(i)));
        item->setArguments(QString(2000, 'x'));
        QVERIFY(store.addRunItem(item.get()));
    }
    QVERIFY(store.deleteCategory(category.get()));
    QVERIFY(fetch("PRAGMA freelist_count").value(0).value(0).toInt() > 0);
    g_statements.clear();
    // Exactly one statement with no BEGIN around it, since SQLite cannot VACUUM inside a
    // transaction. The free list is empty afterwards.
    QVERIFY(store.vacuum());
    QCOMPARE(g_statements, QStringList{"VACUUM;"});
    QCOMPARE(fetch("PRAGMA freelist_count"), (QList<QVariantList>{{0}}));
}

void TestDataManager::unopenableCatalogue_data()
{
    // location selects the setup in unopenableCatalogue. content is used only by the "file" rows,
    // as the bytes of the catalogue file.
    QTest::addColumn<QString>("location");
    QTest::addColumn<QByteArray>("content");
    QTest::addRow("folder that was removed") << "removed" << QByteArray();
    QTest::addRow("folder that takes no files") << "/proc" << QByteArray();
    QTest::addRow("catalogue name taken by a folder") << "taken" << QByteArray();

    // Files that are not catalogues: nothing reaches SQLite, which would write over a one-byte file.
    QTest::addRow("text file") << "file" << QByteArray("name=value\nthis is a settings file\n");
    // 8192 bytes computed from the index, so every run writes the same file.
    QByteArray noise(8192, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    QTest::addRow("binary file") << "file" << noise;
    QTest::addRow("one-byte file") << "file" << QByteArray("x");
    QTest::addRow("other SQLite format") << "file" << QByteArray("SQLite format 2\0", 16) + noise;
}

void TestDataManager::unopenableCatalogue()
{
    QFETCH(QString, location);
    QFETCH(QByteArray, content);
    // Enters a new folder and then removes it from its parent, so the current folder no longer
    // exists.
    if (location == "removed") {
        QVERIFY(QDir().mkdir("removed"));
        QVERIFY(QDir::setCurrent("removed"));
        QVERIFY(QDir(m_dir->path()).rmdir("removed"));
    } else if (location == "taken") {
        QVERIFY(QDir().mkdir("Pexo.sqlite"));
    } else if (location == "file") {
        QFile file("Pexo.sqlite");
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    } else {
        QVERIFY(QDir::setCurrent(location));
    }

    {
        MessageLog log;
        DataManager store;
        // The fatal message, with SQLite's reason or after our own note on a foreign file.
        QCOMPARE(MessageLog::texts().size(), 2);
        QVERIFY(MessageLog::texts().contains(kFatal));
        QCOMPARE(g_statements, QStringList());

        // Every operation fails quietly and the object stays usable.
        MessageLog quiet;
        QVERIFY(store.loadCategories().isEmpty());
        QVERIFY(!store.addCategory(0, "Tools"));
        Category category;
        category.setId(1);
        RunItem *item = newItem(1, 0, "x");
        category.addRunItem(item);
        QVERIFY(!store.addRunItem(item));
        updateItemPositions(store, &category); // would store the unsaved item
        QCOMPARE(item->id(), 0);
        // A key is set so the delete has something to target. The store refuses it anyway.
        item->setId(1);
        QVERIFY(!store.deleteRunItem(item));
        QVERIFY(!store.deleteCategory(&category));
        store.updateCategory(&category);
        store.updateRunItem(item);
        updateRunItemCategory(store, item);
        QVERIFY(!store.vacuum());
        QCOMPARE(MessageLog::texts(), QStringList());
        QCOMPARE(g_statements, QStringList());
    }

    // The folder in the catalogue's place is left as it was.
    if (location == "taken")
        QVERIFY(QFileInfo(QDir(m_dir->path()).filePath("Pexo.sqlite")).isDir());
    if (location == "file") {
        QFile file("Pexo.sqlite");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
        // The foreign file is byte for byte unchanged, and no journal, -wal or -shm file was
        // created beside it.
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{"Pexo.sqlite"});
    }
}

void TestDataManager::otherProcessesAreLockedOut()
{
    const QString sqlite = QStandardPaths::findExecutable("sqlite3");
    QVERIFY2(!sqlite.isEmpty(), "the sqlite3 command-line program is needed (scripts/install-deps)");
    // Runs the sqlite3 command-line program on the catalogue with -bail, which stops at the first
    // error. It counts as success only on a normal exit with code 0.
    const auto runSqlite = [&](const QString &sql) {
        QProcess process;
        process.start(sqlite, {"-bail", "Pexo.sqlite", sql});
        process.waitForFinished(30000);
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    };
    const QString intrude = "INSERT INTO Category (position, name) VALUES (9, 'intruder')";
    {
        DataManager store;
        std::unique_ptr<Category> category(store.addCategory(0, "Tools"));
        QVERIFY(category);
        // While the store is open, its exclusive lock keeps the other process from writing and
        // even from reading.
        QVERIFY(!runSqlite(intrude));
        QVERIFY(!runSqlite("SELECT count(*) FROM Category"));
        QCOMPARE(fetch("SELECT name FROM Category"), (QList<QVariantList>{{"Tools"}}));
    }
    // Once the store is gone the file is free again.
    QVERIFY(runSqlite(intrude));
    SideConnection side(QDir::current().absoluteFilePath("Pexo.sqlite"));
    QCOMPARE(side.fetch("SELECT name FROM Category ORDER BY cat_id"),
             (QList<QVariantList>{{"Tools"}, {"intruder"}}));
}

void TestDataManager::reportedCommitsSurviveKill_data()
{
    QTest::addColumn<int>("commitsBeforeKill");
    QTest::addRow("early") << 3;
    QTest::addRow("later") << 60;
}

void TestDataManager::reportedCommitsSurviveKill()
{
    QFETCH(int, commitsBeforeKill);
    QProcess writer;
    // In "loop" mode the helper keeps writing to the catalogue in the temporary folder and prints
    // a line of the form "committed <name> <key>" for each commit it reports.
    writer.start(helper(), {"loop", m_dir->path()});
    QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));

    QByteArray output;
    // Reads until the accumulated output contains the wanted number of "committed" markers,
    // waiting at most 30 seconds for each piece.
    while (output.count("committed") < commitsBeforeKill) {
        QVERIFY2(writer.waitForReadyRead(30000), output.constData());
        output += writer.readAllStandardOutput();
    }
    // QProcess::kill ends the helper without giving it a chance to clean up, which is why a crash
    // exit is expected.
    writer.kill();
    QVERIFY(writer.waitForFinished(30000));
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
    // Picks up any output the helper wrote before it died.
    output += writer.readAllStandardOutput();

    QMap<int, QString> reported;
    // Keeps only complete three-field "committed" lines, mapping each key to "item " followed by
    // the second field.
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3 && fields.at(0) == "committed")
            reported.insert(fields.at(2).toInt(), "item " + QString::fromLatin1(fields.at(1)));
    }
    QVERIFY(reported.size() >= commitsBeforeKill);

    SideConnection side(QDir::current().absoluteFilePath("Pexo.sqlite"));
    // The file must pass SQLite's integrity check after the kill.
    QCOMPARE(side.fetch("PRAGMA integrity_check"), (QList<QVariantList>{{"ok"}}));
    QMap<int, QString> stored;
    for (const QVariantList &row : side.fetch("SELECT ri_id, name FROM RunItem"))
        stored.insert(row.at(0).toInt(), row.at(1).toString());
    // stored.value gives an empty string for a missing key, so a reported commit that is not in
    // the file fails this comparison.
    for (auto it = reported.cbegin(); it != reported.cend(); ++it)
        QCOMPARE(stored.value(it.key()), it.value());
    // At most the commit in flight when the process died is there without having been reported.
    QVERIFY(stored.size() <= reported.size() + 1);
}

void TestDataManager::failedCommitIsReportedAndRolledBack()
{
    // The writer's files may grow to a limit that a few commits reach; past it writes fail as on a full disk.
    QProcess writer;
    // In "fsize" mode the helper gets the folder, a file size limit of 60000 and 12. It must exit
    // normally with code 0, within 60 seconds.
    writer.start(helper(), {"fsize", m_dir->path(), "60000", "12"});
    QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
    QVERIFY(writer.waitForFinished(60000));
    QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(writer.exitCode(), 0);
    const QByteArray output = writer.readAllStandardOutput();

    QMap<int, QString> committed;
    int refused = 0;
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 3)
            continue;
        // Lines starting with "committed" or "after" name items expected in the file. Lines
        // starting with "refused" name items that must be absent.
        if (fields.at(0) == "committed" || fields.at(0) == "after")
            committed.insert(fields.at(2).toInt(), "item " + QString::fromLatin1(fields.at(1)));
        if (fields.at(0) == "refused") {
            ++refused;
            QCOMPARE(fields.at(2), "0"); // a refused item keeps no key: it was never stored
        }
    }
    // At least one write must have been refused, and more than one item committed.
    QVERIFY2(refused > 0 && committed.size() > 1, output.constData());
    QVERIFY2(output.contains("after 12 "), output.constData());
    // The failed commits were logged with the statement that failed.
    QVERIFY(writer.readAllStandardError().contains("COMMIT"));

    SideConnection side(QDir::current().absoluteFilePath("Pexo.sqlite"));
    QCOMPARE(side.fetch("PRAGMA integrity_check"), (QList<QVariantList>{{"ok"}}));
    QMap<int, QString> stored;
    for (const QVariantList &row : side.fetch("SELECT ri_id, name FROM RunItem"))
        stored.insert(row.at(0).toInt(), row.at(1).toString());
    // The file must hold exactly the committed items: none of the refused ones, and none missing.
    QCOMPARE(stored, committed);
}

// QTEST_MAIN creates the application and runs every private slot in declaration order. The moc
// output is included here because the Q_OBJECT class is defined in this file.
QTEST_MAIN(TestDataManager)
#include "tst_datamanager.moc"
