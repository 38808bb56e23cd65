// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/DataManager.h"

#include "store/CatalogueBackup.h"
#include "store/Category.h"
#include "store/RunItem.h"
#include "store/RunItemRowReader.h"

#include <QBuffer>
#include <QByteArray>
#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLoggingCategory>
#include <QPixmap>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <algorithm>
#include <sqlite3.h>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcStore, "pexo.store")

const char databaseFileName[] = "Pexo.sqlite";

// A catalogue that another program holds stays held: waiting long for it only delays the start.
QString busyTimeoutOption()
{
    return QStringLiteral("QSQLITE_BUSY_TIMEOUT=250");
}

bool isBusy(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// SQLite takes a one-byte file for an empty database and writes its own over it. A file that does not
// begin like an SQLite 3 database belongs to someone else and is not handed to SQLite at all.
bool isForeignFile(const QString &fileName)
{
    QFile file(fileName);
    if (file.size() == 0 || !file.open(QIODevice::ReadOnly))
        return false; // missing, empty or unreadable: SQLite creates it or says why it cannot
    static const char header[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                    'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    return file.read(sizeof header) != QByteArray::fromRawData(header, sizeof header);
}

// Bytes 18 and 19 of the header give the file format versions; 2 is write-ahead logging.
bool isWriteAheadLogged(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.at(18) == 2 && header.at(19) == 2;
}

// The RunItem columns that inserts and edits write, always all of them and in this order.
const QStringList &runItemColumns()
{
    static const QStringList columns = {
        QStringLiteral("cat_id"),   QStringLiteral("position"),  QStringLiteral("name"),
        QStringLiteral("filePath"), QStringLiteral("arguments"), QStringLiteral("workingDirectory"),
        QStringLiteral("iconPath"), QStringLiteral("iconData"),
    };
    return columns;
}

// Built from the fixed column names only; every value travels as a bound parameter.
const QString &runItemInsertStatement()
{
    static const QString statement = [] {
        QStringList placeholders;
        for (const QString &column : runItemColumns())
            placeholders << QStringLiteral(":%1").arg(column);
        return QStringLiteral("INSERT INTO RunItem (%1) VALUES(%2)")
            .arg(runItemColumns().join(QLatin1String(", ")), placeholders.join(QLatin1String(", ")));
    }();
    return statement;
}

const QString &runItemUpdateStatement()
{
    static const QString statement = [] {
        QStringList assignments;
        for (const QString &column : runItemColumns())
            assignments << QStringLiteral("%1=:%1").arg(column);
        return QStringLiteral("UPDATE RunItem SET %1 WHERE ri_id=:ri_id")
            .arg(assignments.join(QLatin1String(", ")));
    }();
    return statement;
}

// The icon as the bytes of a PNG file; an item without icon gets a zero-length value.
QByteArray encodeIcon(const QPixmap &icon)
{
    const QImage image = icon.toImage();
    QByteArray bytes("");
    if (image.isNull())
        return bytes;
    bytes.reserve(image.sizeInBytes());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", -1);
    return bytes;
}

void bindRunItem(QSqlQuery &query, const RunItem *item)
{
    query.bindValue(QStringLiteral(":cat_id"), item->categoryId());
    query.bindValue(QStringLiteral(":position"), item->position());
    query.bindValue(QStringLiteral(":name"), item->name());
    query.bindValue(QStringLiteral(":filePath"), item->filePath());
    query.bindValue(QStringLiteral(":arguments"), item->arguments());
    query.bindValue(QStringLiteral(":workingDirectory"), item->workingDirectory());
    query.bindValue(QStringLiteral(":iconPath"), item->iconPath());
    // Bytes read from the file go back as they were; a picture set since is encoded anew.
    const QByteArray &stored = item->encodedIcon();
    query.bindValue(QStringLiteral(":iconData"), stored.isNull() ? encodeIcon(item->icon()) : stored);
}

// Column positions of a result, looked up once per statement rather than once per row.
struct RunItemColumns
{
    explicit RunItemColumns(const QSqlRecord &record)
        : id(record.indexOf(QStringLiteral("ri_id"))), categoryId(record.indexOf(QStringLiteral("cat_id"))),
          position(record.indexOf(QStringLiteral("position"))), name(record.indexOf(QStringLiteral("name"))),
          filePath(record.indexOf(QStringLiteral("filePath"))),
          arguments(record.indexOf(QStringLiteral("arguments"))),
          workingDirectory(record.indexOf(QStringLiteral("workingDirectory"))),
          iconPath(record.indexOf(QStringLiteral("iconPath"))),
          iconData(record.indexOf(QStringLiteral("iconData")))
    {}

    int id;
    int categoryId;
    int position;
    int name;
    int filePath;
    int arguments;
    int workingDirectory;
    int iconPath;
    int iconData;
};

} // namespace

DataManager::DataManager(QObject *parent) : QObject(parent)
{
    openDatabase();
}

DataManager::~DataManager()
{
    m_backup.reset(); // an unfinished copy reads from the connection that is about to close
    // Closing gives the exclusive lock on the file back and folds the write-ahead log into it; removing
    // the registration lets the next DataManager of this process take the default connection cleanly.
    const QString connectionName = m_database.connectionName();
    m_database.close();
    m_database = QSqlDatabase();
    if (!connectionName.isEmpty() && QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);
}

QString DataManager::fileName()
{
    return QLatin1String(databaseFileName);
}

void DataManager::openDatabase()
{
    const QString fileName = DataManager::fileName();
    const QString shownName = QDir::current().absoluteFilePath(fileName);

    // SQLite would wait for ever on a FIFO and cannot use a folder: neither is handed to it.
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile()) {
        setUnavailable(info.isDir() ? tr("%1 is a folder, not a catalogue file.").arg(shownName)
                                    : tr("%1 is not a regular file.").arg(shownName),
                       QString());
        return;
    }
    if (isForeignFile(fileName)) {
        setUnavailable(
            tr("%1 is not a Pexo catalogue (not an SQLite database); it is left as it is.").arg(shownName),
            QString());
        return;
    }
    const bool hasContent = info.exists() && info.size() > 0;

    m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    m_database.setDatabaseName(fileName);
    m_database.setConnectOptions(busyTimeoutOption());
    if (!m_database.isValid() || !m_database.open()) {
        const QString detail = m_database.lastError().isValid() ? m_database.lastError().text() : QString();
        setUnavailable(
            info.exists()
                ? tr("%1 cannot be opened: %2").arg(shownName, m_database.lastError().driverText())
                : tr("%1 cannot be created here: %2").arg(shownName, m_database.lastError().driverText()),
            detail);
        return;
    }

    QSqlError failure;
    switch (prepareConnection(&failure)) {
    case Prepared::Ready:
        m_access = Access::Writable;
        createTables();
        m_backupPending = hasContent;
        return;
    case Prepared::Busy:
        m_database.close();
        setUnavailable(tr("%1 is in use by another program.").arg(shownName), failure.text());
        return;
    case Prepared::Failed:
        break;
    }

    // The catalogue cannot take changes here (a read-only file or folder, where the write-ahead log
    // cannot be made): it is still shown, read-only, rather than as an empty catalogue.
    QSqlError readOnlyFailure;
    if (hasContent && openReadOnly(&readOnlyFailure)) {
        m_access = Access::ReadOnly;
        m_accessProblem =
            tr("%1 is read-only (the file or its folder cannot be written): changes are not saved.")
                .arg(shownName);
        qCWarning(lcStore).noquote() << m_accessProblem;
        return;
    }
    m_database.close();
    if (isBusy(failure) || isBusy(readOnlyFailure))
        setUnavailable(tr("%1 is in use by another program.").arg(shownName), failure.text());
    else
        setUnavailable(tr("%1 cannot be opened: %2").arg(shownName, failure.driverText()), failure.text());
}

DataManager::Prepared DataManager::prepareConnection(QSqlError *failure)
{
    // Every change the user makes lives in this file, so a crash in the middle of a write must not be
    // able to damage it: a write-ahead log synced on each commit. The exclusive locking mode comes
    // before the switch to the log so that SQLite keeps the log index in memory (no -shm file).
    static const char *const pragmas[] = {
        "PRAGMA foreign_keys = OFF",
        "PRAGMA locking_mode = EXCLUSIVE",
        "PRAGMA journal_mode = WAL",
        "PRAGMA synchronous = FULL",
    };
    bool durable = false;
    for (const char *pragma : pragmas) {
        QSqlQuery query(m_database);
        if (!query.exec(QLatin1String(pragma))) {
            logError(query);
            if (!failure->isValid())
                *failure = query.lastError();
            // Waiting again on each further statement is what made a held catalogue take a minute.
            if (isBusy(query.lastError()))
                return Prepared::Busy;
            continue;
        }
        if (qstrcmp(pragma, "PRAGMA journal_mode = WAL") == 0)
            durable = query.next() && query.value(0).toString() == QLatin1String("wal");
    }
    // A file that SQLite could only open for reading switches to nothing and keeps no changes.
    sqlite3 *native = handle();
    if (durable && native && sqlite3_db_readonly(native, "main") == 0)
        return Prepared::Ready;
    if (!failure->isValid())
        *failure = QSqlError(QString(), QStringLiteral("attempt to write a readonly database"),
                             QSqlError::ConnectionError, QString::number(SQLITE_READONLY));
    return Prepared::Failed;
}

bool DataManager::openReadOnly(QSqlError *failure)
{
    // Read-only, SQLite would still create the index and log files of a file in write-ahead mode
    // wherever the folder lets it, and refuse the file where it does not; such a file is read as it
    // stands ("immutable"). A file with a rollback journal is read with the usual locks.
    QUrl uri = QUrl::fromLocalFile(QDir::current().absoluteFilePath(fileName()));
    uri.setQuery(isWriteAheadLogged(fileName()) ? QStringLiteral("immutable=1") : QStringLiteral("mode=ro"));
    m_database.close();
    m_database.setDatabaseName(uri.toString(QUrl::FullyEncoded));
    m_database.setConnectOptions(busyTimeoutOption() +
                                 QLatin1String(";QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    if (!m_database.open()) {
        *failure = m_database.lastError();
        return false;
    }
    QSqlQuery query(m_database);
    if (query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        return true;
    *failure = query.lastError();
    return false;
}

void DataManager::createTables()
{
    const QStringList tables = m_database.tables(QSql::Tables);
    bool categoryTableFailed = false;
    if (!tables.contains(QLatin1String("Category"))) {
        QSqlQuery query(m_database);
        if (!query.exec(
                QStringLiteral("CREATE TABLE IF NOT EXISTS Category (cat_id INTEGER NOT NULL PRIMARY KEY "
                               "ASC AUTOINCREMENT, position INTEGER NOT NULL, name varchar(128))"))) {
            logError(query);
            categoryTableFailed = true;
        }
    }
    if (!tables.contains(QLatin1String("RunItem")) && !categoryTableFailed) {
        QSqlQuery query(m_database);
        if (!query.exec(
                QStringLiteral("CREATE TABLE IF NOT EXISTS RunItem (ri_id INTEGER NOT NULL PRIMARY KEY ASC "
                               "AUTOINCREMENT, cat_id INTEGER NOT NULL, position INTEGER NOT NULL, "
                               "name varchar(128), filePath varchar(255), arguments varchar(255), "
                               "workingDirectory varchar(255), iconPath varchar(255), iconData blob, "
                               "FOREIGN KEY (cat_id) REFERENCES Category(cat_id))")))
            logError(query);
    }
}

void DataManager::setUnavailable(const QString &problem, const QString &detail)
{
    m_access = Access::Unavailable;
    m_accessProblem = problem;
    m_backupPending = false;
    qDebug() << "Fatal Error: Can't open required Database.";
    qDebug().noquote() << (detail.isEmpty() ? problem : detail);
}

sqlite3 *DataManager::handle() const
{
    if (!m_database.isValid() || !m_database.driver())
        return nullptr;
    const QVariant native = m_database.driver()->handle();
    if (!native.isValid() || qstrcmp(native.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(native.constData());
}

bool DataManager::takePendingBackup()
{
    return !continuePendingBackup(-1) && m_backupError.isEmpty();
}

bool DataManager::continuePendingBackup(int pages)
{
    if (!m_backupPending)
        return false;
    if (!m_backup) {
        m_backup = CatalogueBackup(fileName()).startDaily(handle(), QDate::currentDate());
        if (!m_backup) {
            m_backupPending = false; // the day has its copy
            return false;
        }
    }
    if (m_backup->step(pages) == OnlineCopy::State::Copying)
        return true;
    if (m_backup->state() == OnlineCopy::State::Failed) {
        m_backupError = m_backup->error();
        qCWarning(lcStore).noquote() << "No backup of the catalogue was made:" << m_backupError;
    }
    m_backup.reset();
    m_backupPending = false;
    return false;
}

bool DataManager::checkWritable()
{
    if (isWritable())
        return true;
    emit writeRefused(m_accessProblem);
    return false;
}

bool DataManager::isOpen() const
{
    // Statements on a connection that never opened would only make the SQL module warn; they fail all
    // the same, so they are not attempted.
    return m_database.isValid() && m_database.isOpen();
}

QList<Category *> DataManager::loadCategories()
{
    QList<Category *> categories;
    if (!isOpen())
        return categories;

    QSqlQuery query(m_database);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT * FROM Category ORDER BY position ASC"))) {
        logError(query);
        return categories;
    }
    {
        const QSqlRecord record = query.record();
        const int idColumn = record.indexOf(QStringLiteral("cat_id"));
        const int positionColumn = record.indexOf(QStringLiteral("position"));
        const int nameColumn = record.indexOf(QStringLiteral("name"));
        while (query.next()) {
            auto *category = new Category(nullptr);
            category->setId(query.value(idColumn).toInt());
            category->setPosition(query.value(positionColumn).toInt());
            category->setName(query.value(nameColumn).toString());
            categories.append(category);
        }
    }
    // Equal positions, which earlier versions could leave, come in the order of the table.
    std::stable_sort(categories.begin(), categories.end(), [](const Category *a, const Category *b) {
        return a->position() != b->position() ? a->position() < b->position() : a->id() < b->id();
    });

    if (categories.isEmpty())
        return categories;

    // The table has no index on cat_id, so a query per category would scan every row once per category;
    // one pass over the table reads them all. It has no index on position either: sorting in SQL would
    // make SQLite copy every row, icon included, through its sorter (spilling to temporary files for a
    // large catalogue), so each category's items are put in position order here instead. Equal
    // positions keep the order of the table.
    QHash<int, Category *> categoryById;
    categoryById.reserve(categories.size());
    for (Category *category : std::as_const(categories))
        categoryById.insert(category->id(), category);

    QHash<Category *, QList<RunItem *>> itemsByCategory;
    const auto take = [&categoryById, &itemsByCategory](RunItem *item) {
        Category *category = categoryById.value(item->categoryId());
        if (!category) {
            delete item; // left behind by a category that is gone
            return;
        }
        itemsByCategory[category].append(item);
    };
    if (!readRunItemRows(m_database, take)) {
        if (!query.exec(QStringLiteral("SELECT * FROM RunItem"))) {
            logError(query);
            return categories;
        }
        const RunItemColumns columns(query.record());
        while (query.next()) {
            auto *item = new RunItem;
            item->setId(query.value(columns.id).toInt());
            item->setCategoryId(query.value(columns.categoryId).toInt());
            item->setPosition(query.value(columns.position).toInt());
            item->setName(query.value(columns.name).toString());
            item->setFilePath(query.value(columns.filePath).toString());
            item->setArguments(query.value(columns.arguments).toString());
            item->setWorkingDirectory(query.value(columns.workingDirectory).toString());
            item->setIconPath(query.value(columns.iconPath).toString());
            const QByteArray iconData = query.value(columns.iconData).toByteArray();
            if (!iconData.isEmpty())
                item->setEncodedIcon(iconData);
            take(item);
        }
    }
    for (auto it = itemsByCategory.begin(); it != itemsByCategory.end(); ++it) {
        std::stable_sort(it.value().begin(), it.value().end(),
                         [](const RunItem *a, const RunItem *b) { return a->position() < b->position(); });
        for (RunItem *item : std::as_const(it.value()))
            it.key()->addRunItem(item);
    }
    repairPositions(categories);
    return categories;
}

void DataManager::repairPositions(const QList<Category *> &categories)
{
    // Earlier versions left gaps where items were deleted or moved away, and an item added after that
    // took the item count as its position, which another item could already have: the next start
    // showed them in the table's order, not in the user's. The lists are in the order the user saw
    // (the table's order for equal positions); numbering them 0..n-1 keeps that order and makes it
    // exact, so that every later write can rely on it.
    QList<std::pair<int, int>> categoryChanges; // key, position
    QList<std::pair<int, int>> itemChanges;
    for (int row = 0; row < categories.count(); ++row) {
        Category *category = categories.at(row);
        if (category->position() != row) {
            category->setPosition(row);
            categoryChanges.append({category->id(), row});
        }
        const QList<RunItem *> &items = category->runItems();
        for (int index = 0; index < items.count(); ++index) {
            if (items.at(index)->position() != index) {
                items.at(index)->setPosition(index);
                itemChanges.append({items.at(index)->id(), index});
            }
        }
    }
    // A catalogue that takes no changes is shown as it is; the numbers stay in memory.
    if ((categoryChanges.isEmpty() && itemChanges.isEmpty()) || !isWritable() || !beginTransaction())
        return;
    const std::pair<QString, const QList<std::pair<int, int>> *> updates[] = {
        {QStringLiteral("UPDATE Category SET position=:position WHERE cat_id=:id"), &categoryChanges},
        {QStringLiteral("UPDATE RunItem SET position=:position WHERE ri_id=:id"), &itemChanges},
    };
    for (const auto &[statement, changes] : updates) {
        if (changes->isEmpty())
            continue;
        QSqlQuery query(m_database);
        if (!query.prepare(statement)) {
            logError(query);
            continue;
        }
        for (const auto &[id, position] : *changes) {
            query.bindValue(QStringLiteral(":position"), position);
            query.bindValue(QStringLiteral(":id"), id);
            if (!query.exec())
                logError(query);
        }
    }
    commitTransaction();
}

bool DataManager::readRecords(QList<CategoryRecord> *records, QString *error)
{
    records->clear();
    if (!isOpen()) {
        *error = m_accessProblem;
        return false;
    }
    QSqlQuery query(m_database);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT cat_id, position, name FROM Category ORDER BY position ASC"))) {
        logError(query);
        *error = query.lastError().text();
        return false;
    }
    QHash<int, qsizetype> indexById;
    while (query.next()) {
        CategoryRecord category;
        category.id = query.value(0).toInt();
        category.position = query.value(1).toInt();
        category.name = query.value(2).toString();
        indexById.insert(category.id, records->size());
        records->append(category);
    }

    if (!query.exec(QStringLiteral("SELECT ri_id, cat_id, position, name, filePath, arguments, "
                                   "workingDirectory, iconPath, iconData FROM RunItem"))) {
        logError(query);
        *error = query.lastError().text();
        records->clear();
        return false;
    }
    while (query.next()) {
        const auto found = indexById.constFind(query.value(1).toInt());
        if (found == indexById.constEnd())
            continue; // left behind by a category that is gone, as at load
        RunItemRecord item;
        item.id = query.value(0).toInt();
        item.position = query.value(2).toInt();
        item.name = query.value(3).toString();
        item.filePath = query.value(4).toString();
        item.arguments = query.value(5).toString();
        item.workingDirectory = query.value(6).toString();
        item.iconPath = query.value(7).toString();
        item.iconData = query.value(8).toByteArray();
        (*records)[found.value()].runItems.append(item);
    }
    // The order of the load: by position, equal positions in the order of the table.
    for (CategoryRecord &category : *records) {
        std::stable_sort(
            category.runItems.begin(), category.runItems.end(),
            [](const RunItemRecord &a, const RunItemRecord &b) { return a.position < b.position; });
    }
    return true;
}

bool DataManager::addRecords(const QList<CategoryRecord> &records, QList<Category *> *added, QString *error)
{
    added->clear();
    if (!checkWritable() || !isOpen()) {
        *error = m_accessProblem;
        return false;
    }
    if (!beginExclusiveTransaction(error))
        return false;

    QString failure;
    QList<Category *> categories;
    const auto fail = [&](const QSqlQuery &query) {
        logError(query);
        failure = query.lastError().text();
    };

    // After every category there is, whatever positions earlier deletions left.
    QSqlQuery query(m_database);
    int nextPosition = 0;
    if (query.exec(QStringLiteral("SELECT coalesce(max(position) + 1, 0) FROM Category")) && query.next())
        nextPosition = query.value(0).toInt();
    else
        fail(query);

    QSqlQuery categoryInsert(m_database);
    QSqlQuery itemInsert(m_database);
    if (failure.isEmpty() && (!categoryInsert.prepare(QStringLiteral(
                                  "INSERT INTO Category (position, name) VALUES(:position, :name)")) ||
                              !itemInsert.prepare(runItemInsertStatement()))) {
        fail(categoryInsert.lastError().isValid() ? categoryInsert : itemInsert);
    }

    for (const CategoryRecord &record : records) {
        if (!failure.isEmpty())
            break;
        categoryInsert.bindValue(QStringLiteral(":position"), nextPosition);
        categoryInsert.bindValue(QStringLiteral(":name"), record.name);
        if (!categoryInsert.exec()) {
            fail(categoryInsert);
            break;
        }
        auto *category = new Category(nullptr);
        category->setId(categoryInsert.lastInsertId().toInt());
        category->setPosition(nextPosition++);
        category->setName(record.name);
        categories.append(category);

        for (const RunItemRecord &itemRecord : record.runItems) {
            auto *item = new RunItem;
            item->setCategoryId(category->id());
            // Numbered in the order given, like every category of the catalogue: an item added later
            // at the position "count" then has it alone.
            item->setPosition(int(category->runItems().count()));
            item->setName(itemRecord.name);
            item->setFilePath(itemRecord.filePath);
            item->setArguments(itemRecord.arguments);
            item->setWorkingDirectory(itemRecord.workingDirectory);
            item->setIconPath(itemRecord.iconPath);
            category->addRunItem(item);
            itemInsert.bindValue(QStringLiteral(":cat_id"), item->categoryId());
            itemInsert.bindValue(QStringLiteral(":position"), item->position());
            itemInsert.bindValue(QStringLiteral(":name"), item->name());
            itemInsert.bindValue(QStringLiteral(":filePath"), item->filePath());
            itemInsert.bindValue(QStringLiteral(":arguments"), item->arguments());
            itemInsert.bindValue(QStringLiteral(":workingDirectory"), item->workingDirectory());
            itemInsert.bindValue(QStringLiteral(":iconPath"), item->iconPath());
            // The bytes go in as they came, so an icon is the same file after any number of moves.
            itemInsert.bindValue(QStringLiteral(":iconData"),
                                 itemRecord.iconData.isNull() ? QByteArray("") : itemRecord.iconData);
            if (!itemInsert.exec()) {
                fail(itemInsert);
                break;
            }
            item->setId(itemInsert.lastInsertId().toInt());
            if (!itemRecord.iconData.isEmpty())
                item->setEncodedIcon(itemRecord.iconData);
        }
    }

    if (!failure.isEmpty()) {
        rollbackTransaction();
    } else if (!commitTransaction()) {
        failure = tr("The catalogue could not be saved.");
    }
    if (!failure.isEmpty()) {
        qDeleteAll(categories);
        *error = failure;
        return false;
    }
    *added = categories;
    return true;
}

bool DataManager::logError(const QSqlQuery &query)
{
    const QSqlError error = query.lastError();
    if (!error.isValid())
        return false;
    // The first failure of a change says why; what fails after it follows from it.
    if (!(m_inChange && m_changeFailed))
        m_lastWriteError = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (m_inChange)
        m_changeFailed = true;
    qDebug().noquote() << error.text();
    qDebug().noquote() << query.lastQuery();
    return true;
}

bool DataManager::mayWrite()
{
    if (m_inChange)
        return canWrite(); // the change's start has said why when the catalogue takes no changes
    return checkWritable() && isOpen();
}

bool DataManager::canWrite() const
{
    // After a failed statement SQLite may have rolled the change back by itself (a full disk does):
    // a later statement would then be committed on its own, the change only half written.
    return isOpen() && !(m_inChange && m_changeFailed);
}

bool DataManager::beginTransaction()
{
    if (!mayWrite())
        return false;
    if (m_inChange)
        return true; // joins the change's transaction
    return beginExclusiveTransaction();
}

bool DataManager::beginExclusiveTransaction(QString *error)
{
    // The day's backup holds the catalogue as this start found it: it is taken before the first write.
    takePendingBackup();
    QSqlQuery query(m_database);
    if (query.exec(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION")))
        return true;
    logError(query);
    if (error)
        *error = query.lastError().text();
    return false;
}

// A commit that fails must not pass for success, and must not leave the connection inside the
// transaction, where the next operation's statements would join it and its "BEGIN" would fail.
bool DataManager::commitTransaction()
{
    if (m_inChange)
        return !m_changeFailed; // the change commits as a whole
    QSqlQuery query(m_database);
    if (query.exec(QStringLiteral("COMMIT")))
        return true;
    logError(query);
    rollbackTransaction();
    return false;
}

void DataManager::rollbackTransaction()
{
    if (m_inChange) {
        m_changeFailed = true; // the whole change goes back when it ends
        return;
    }
    // SQLite may already have rolled back on its own (I/O error, full disk); then there is nothing to do.
    QSqlQuery query(m_database);
    query.exec(QStringLiteral("ROLLBACK"));
}

bool DataManager::beginChange()
{
    if (m_inChange)
        return false; // a change never holds another
    m_inChange = true;
    m_changeFailed = false;
    m_changeOpen = false;
    if (!checkWritable() || !isOpen()) {
        m_changeFailed = true;
        m_lastWriteError = m_accessProblem.isEmpty() ? tr("the catalogue is not open") : m_accessProblem;
        return false;
    }
    if (!beginExclusiveTransaction())
        return false;
    m_changeOpen = true;
    return true;
}

bool DataManager::commitChange()
{
    if (!m_inChange)
        return false;
    if (!m_changeFailed && m_changeOpen) {
        QSqlQuery query(m_database);
        const bool committed = query.exec(QStringLiteral("COMMIT"));
        if (!committed)
            logError(query);
        else
            m_changeOpen = false;
    }
    if (m_changeFailed && m_changeOpen) {
        QSqlQuery query(m_database);
        query.exec(QStringLiteral("ROLLBACK"));
        m_changeOpen = false;
    }
    return !m_changeFailed;
}

void DataManager::endChange()
{
    if (!m_inChange)
        return;
    if (m_changeOpen) {
        QSqlQuery query(m_database);
        query.exec(QStringLiteral("ROLLBACK"));
    }
    m_inChange = false;
    m_changeOpen = false;
    m_changeFailed = false;
}

bool DataManager::vacuum()
{
    if (!isWritable() || !isOpen())
        return false;
    takePendingBackup();
    QSqlQuery query(m_database);
    if (!query.exec(QStringLiteral("VACUUM;"))) {
        logError(query);
        return false;
    }
    return true;
}

Category *DataManager::addCategory(int position, const QString &name)
{
    if (!beginTransaction())
        return nullptr;

    QSqlQuery query(m_database);
    bool ok = query.prepare(QStringLiteral("INSERT INTO Category (position, name) VALUES(:position, :name)"));
    if (ok) {
        query.bindValue(QStringLiteral(":position"), position);
        query.bindValue(QStringLiteral(":name"), name);
        ok = query.exec();
    }
    Category *category = nullptr;
    if (ok) {
        const QVariant id = query.lastInsertId();
        if (id.isValid()) {
            category = new Category(nullptr);
            category->setId(id.toInt());
            category->setPosition(position);
            category->setName(name);
        }
    } else {
        logError(query);
    }

    if (!commitTransaction()) {
        delete category;
        return nullptr;
    }
    return category;
}

bool DataManager::insertRunItemRow(RunItem *item)
{
    QSqlQuery query(m_database);
    bool ok = query.prepare(runItemInsertStatement());
    if (ok) {
        bindRunItem(query, item);
        ok = query.exec();
    }
    if (!ok) {
        logError(query);
        return false;
    }
    const QVariant id = query.lastInsertId();
    if (!id.isValid())
        return false;
    item->setId(id.toInt());
    return true;
}

RunItem *DataManager::addRunItem(RunItem *item)
{
    if (!item || !beginTransaction())
        return nullptr;

    const bool inserted = insertRunItemRow(item);
    if (!commitTransaction()) {
        // The key was rolled back with the row and will be handed out again: the item is unsaved.
        if (inserted)
            item->setId(0);
        return nullptr;
    }
    return inserted ? item : nullptr;
}

bool DataManager::deleteCategory(Category *category)
{
    if (!category || category->id() <= 0)
        return false;
    if (!beginTransaction())
        return false;

    // Both deletions stand or neither does: a category row without its items would lose them, and
    // item rows without their category would linger unseen in the file.
    QSqlQuery query(m_database);
    for (const QString &statement : {QStringLiteral("DELETE FROM RunItem WHERE cat_id=:cat_id"),
                                     QStringLiteral("DELETE FROM Category WHERE cat_id=:cat_id")}) {
        bool ok = query.prepare(statement);
        if (ok) {
            query.bindValue(QStringLiteral(":cat_id"), category->id());
            ok = query.exec();
        }
        if (!ok) {
            logError(query);
            rollbackTransaction();
            return false;
        }
    }
    return commitTransaction();
}

bool DataManager::deleteRunItem(RunItem *item)
{
    if (!item || item->id() <= 0)
        return false;
    if (!beginTransaction())
        return false;

    QSqlQuery query(m_database);
    bool deleted = query.prepare(QStringLiteral("DELETE FROM RunItem WHERE ri_id=:ri_id"));
    if (deleted) {
        query.bindValue(QStringLiteral(":ri_id"), item->id());
        deleted = query.exec();
    }
    if (!deleted)
        logError(query);
    const bool committed = commitTransaction();
    return deleted && committed;
}

void DataManager::updateCategory(Category *category)
{
    if (!category || !mayWrite())
        return;
    // Without a transaction of its own the statement still commits by itself.
    const bool inTransaction = beginTransaction();

    QSqlQuery query(m_database);
    bool ok = query.prepare(
        QStringLiteral("UPDATE Category SET position=:position, name=:name WHERE cat_id=:cat_id"));
    if (ok) {
        query.bindValue(QStringLiteral(":cat_id"), category->id());
        query.bindValue(QStringLiteral(":position"), category->position());
        query.bindValue(QStringLiteral(":name"), category->name());
        ok = query.exec();
    }
    if (!ok)
        logError(query);

    if (inTransaction)
        commitTransaction();
}

void DataManager::updateRunItem(RunItem *item)
{
    if (!item || !mayWrite())
        return;
    const bool inTransaction = beginTransaction();

    QSqlQuery query(m_database);
    bool ok = query.prepare(runItemUpdateStatement());
    if (ok) {
        query.bindValue(QStringLiteral(":ri_id"), item->id());
        bindRunItem(query, item);
        ok = query.exec();
    }
    if (!ok)
        logError(query);

    if (inTransaction)
        commitTransaction();
}

void DataManager::updateItemPositions(Category *category)
{
    if (!category || category->runItems().isEmpty() || !mayWrite())
        return;
    const bool inTransaction = beginTransaction();

    QSqlQuery query(m_database);
    const bool prepared =
        query.prepare(QStringLiteral("UPDATE RunItem SET position=:position WHERE ri_id=:ri_id"));
    if (!prepared)
        logError(query);

    QList<RunItem *> inserted;
    for (RunItem *item : category->runItems()) {
        if (!canWrite())
            break; // a change that failed writes nothing more
        if (!item)
            continue;
        if (item->id() == 0) {
            // Never stored: it gets its row, and its key, together with the new order.
            if (insertRunItemRow(item))
                inserted.append(item);
            continue;
        }
        if (!prepared)
            continue;
        query.bindValue(QStringLiteral(":position"), item->position());
        query.bindValue(QStringLiteral(":ri_id"), item->id());
        if (!query.exec())
            logError(query);
    }

    if (inTransaction && !commitTransaction()) {
        for (RunItem *item : std::as_const(inserted))
            item->setId(0);
    }
}

void DataManager::updateRunItemCateogry(RunItem *runItem)
{
    if (!runItem || runItem->categoryId() == 0 || !mayWrite())
        return;
    const bool inTransaction = beginTransaction();

    QSqlQuery query(m_database);
    bool ok = query.prepare(QStringLiteral("UPDATE RunItem SET cat_id=:cat_id WHERE ri_id=:ri_id"));
    if (ok) {
        query.bindValue(QStringLiteral(":cat_id"), runItem->categoryId());
        query.bindValue(QStringLiteral(":ri_id"), runItem->id());
        ok = query.exec();
    }
    if (!ok)
        logError(query);

    if (inTransaction)
        commitTransaction();
}

bool DataManager::restoreCategory(Category *category)
{
    if (!category)
        return false;
    // Keys of a change that is not in the file are handed out again: the records stay unsaved.
    const auto unsaved = [category] {
        category->setId(0);
        for (RunItem *item : category->runItems()) {
            if (item)
                item->setId(0);
        }
    };
    if (!beginTransaction()) {
        unsaved();
        return false;
    }

    QSqlQuery query(m_database);
    bool ok = query.prepare(QStringLiteral("INSERT INTO Category (position, name) VALUES(:position, :name)"));
    if (ok) {
        query.bindValue(QStringLiteral(":position"), category->position());
        query.bindValue(QStringLiteral(":name"), category->name());
        ok = query.exec();
    }
    const QVariant id = ok ? query.lastInsertId() : QVariant();
    if (!ok)
        logError(query);
    ok = ok && id.isValid();
    if (ok) {
        category->setId(id.toInt());
        for (RunItem *item : category->runItems()) {
            if (!item)
                continue;
            item->setCategoryId(category->id());
            if (!insertRunItemRow(item)) {
                ok = false;
                break;
            }
        }
    }
    if (!ok)
        rollbackTransaction();
    if (!ok || !commitTransaction()) {
        unsaved();
        return false;
    }
    return true;
}

bool DataManager::updateCategoryPositions(const QList<Category *> &categories)
{
    if (!beginTransaction())
        return false;
    QSqlQuery query(m_database);
    bool ok = query.prepare(QStringLiteral("UPDATE Category SET position=:position WHERE cat_id=:cat_id"));
    for (const Category *category : categories) {
        if (!ok)
            break;
        if (!category)
            continue;
        query.bindValue(QStringLiteral(":position"), category->position());
        query.bindValue(QStringLiteral(":cat_id"), category->id());
        ok = query.exec();
    }
    if (!ok) {
        logError(query);
        rollbackTransaction();
        return false;
    }
    return commitTransaction();
}
