// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CatalogueWriter.h"

#include "store/BackupSchedule.h"
#include "store/CatalogueConnection.h"
#include "store/Category.h"
#include "store/ChangeScope.h"
#include "store/RunItem.h"

#include <QBuffer>
#include <QByteArray>
#include <QDebug>
#include <QImage>
#include <QPixmap>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <utility>

namespace {

// The RunItem columns that inserts and edits write, always all of them and in this order.
const QStringList &runItemColumns()
{
    // Built once on first use. This order fixes the order of columns and placeholders in both the
    // insert and the update statement.
    static const QStringList columns = {
        QStringLiteral("cat_id"),   QStringLiteral("position"),  QStringLiteral("name"),
        QStringLiteral("filePath"), QStringLiteral("arguments"), QStringLiteral("workingDirectory"),
        QStringLiteral("iconPath"), QStringLiteral("iconData"),
    };
    return columns;
}

// The result is "UPDATE RunItem SET cat_id=:cat_id, position=:position, …, iconData=:iconData
// WHERE ri_id=:ri_id", so bindRunItem fills it the same way it fills the insert.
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
    // Starts as "" rather than a null array, so an item without a picture is stored as a
    // zero-length value, not NULL.
    QByteArray bytes("");
    if (image.isNull())
        return bytes;
    // Reserving the raw pixel size up front cuts reallocations while the PNG is written.
    bytes.reserve(image.sizeInBytes());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", -1);
    return bytes;
}

// Binds every column of runItemColumns except the key, so one function serves both the insert and
// the update. The update binds :ri_id itself.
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

constexpr auto LeaveToOperation = ChangeScope::OnFailedStatement::LeaveToOperation;

} // namespace

CatalogueWriter::CatalogueWriter(const CatalogueConnection &catalogue, BackupSchedule &backups)
    : m_catalogue(catalogue), m_backups(backups)
{}

const QSqlDatabase &CatalogueWriter::database() const
{
    return m_catalogue.database();
}

// Built from the fixed column names only; every value travels as a bound parameter.
const QString &CatalogueWriter::runItemInsertStatement()
{
    // The result is "INSERT INTO RunItem (cat_id, position, …, iconData) VALUES(:cat_id,
    // :position, …, :iconData)".
    static const QString statement = [] {
        QStringList placeholders;
        for (const QString &column : runItemColumns())
            placeholders << QStringLiteral(":%1").arg(column);
        return QStringLiteral("INSERT INTO RunItem (%1) VALUES(%2)")
            .arg(runItemColumns().join(QLatin1String(", ")), placeholders.join(QLatin1String(", ")));
    }();
    return statement;
}

// A read-only or unavailable catalogue is reported through writeRefused. A catalogue that takes
// changes but is not open gives false without a signal.
bool CatalogueWriter::checkWritable()
{
    if (!m_catalogue.isWritable()) {
        emit writeRefused(m_catalogue.accessProblem());
        return false;
    }
    return m_catalogue.isOpen();
}

QString CatalogueWriter::refusalReason() const
{
    // The connection's problem when it has one, otherwise a general sentence.
    return m_catalogue.accessProblem().isEmpty() ? tr("the catalogue is not open")
                                                 : m_catalogue.accessProblem();
}

// Values are bound only after a successful prepare. A prepare or exec failure is logged and gives
// false.
bool CatalogueWriter::execute(const QString &statement,
                              std::initializer_list<std::pair<QString, QVariant>> values)
{
    QSqlQuery query(database());
    bool ok = query.prepare(statement);
    if (ok) {
        for (const auto &[name, value] : values)
            query.bindValue(name, value);
        ok = query.exec();
    }
    if (!ok)
        logFailure(query);
    return ok;
}

// Gives false without logging when the query holds no error, so callers can pass whichever query
// they ran. The reason kept is SQLite's own text when there is one, else Qt's. Outside a failing
// change, each failure overwrites the last reason.
bool CatalogueWriter::logFailure(const QSqlQuery &query)
{
    const QSqlError error = query.lastError();
    if (!error.isValid())
        return false;
    // m_change is the scope holding the open transaction; only a scope whose setting fails it on
    // any statement is marked failed here.
    const bool failsChange = m_change && m_change->failsOnAnyStatement();
    // The first failure of a change says why; what fails after it follows from it.
    if (!(failsChange && m_change->m_failed))
        m_lastWriteError = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (failsChange)
        m_change->m_failed = true;
    // Both the error and the statement text as prepared go to the debug log.
    qDebug().noquote() << error.text();
    qDebug().noquote() << query.lastQuery();
    return true;
}

bool CatalogueWriter::beginExclusiveTransaction(QString *error)
{
    // The day's backup holds the catalogue as this start found it: it is taken before the first write.
    m_backups.takeNow();
    QSqlQuery query(database());
    // An exclusive transaction takes SQLite's lock at its start, so no other connection can write
    // before the commit.
    if (query.exec(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION")))
        return true;
    logFailure(query);
    *error = query.lastError().text();
    return false;
}

bool CatalogueWriter::vacuum()
{
    // No change of the user's: a catalogue that takes none is left alone without a word.
    if (!m_catalogue.isWritable() || !m_catalogue.isOpen())
        return false;
    // Backed up first, as with any transaction, because VACUUM rewrites the whole file.
    m_backups.takeNow();
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("VACUUM;"))) {
        logFailure(query);
        return false;
    }
    return true;
}

// Inserts one row in its own scope and builds the object only when the insert gives a key. If the
// insert fails, `category` stays null and nullptr is returned whatever the commit does. A failed
// commit deletes the object, so no object stands for a row that rolled back.
Category *CatalogueWriter::addCategory(int position, const QString &name)
{
    ChangeScope scope(*this, LeaveToOperation);
    if (!scope.isOpen())
        return nullptr;

    QSqlQuery query(database());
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
        logFailure(query);
    }

    if (!scope.commit()) {
        delete category;
        return nullptr;
    }
    return category;
}

// Opens no scope of its own, so the row joins whatever transaction the caller holds. On a failed
// statement (logged) or a missing key it gives false and leaves the item's key as it was.
bool CatalogueWriter::insertRunItemRow(RunItem *item)
{
    QSqlQuery query(database());
    bool ok = query.prepare(runItemInsertStatement());
    if (ok) {
        bindRunItem(query, item);
        ok = query.exec();
    }
    if (!ok) {
        logFailure(query);
        return false;
    }
    const QVariant id = query.lastInsertId();
    if (!id.isValid())
        return false;
    item->setId(id.toInt());
    return true;
}

// Returns the same object, now holding its key, or nullptr when nothing was stored.
RunItem *CatalogueWriter::addRunItem(RunItem *item)
{
    if (!item)
        return nullptr;
    ChangeScope scope(*this, LeaveToOperation);
    if (!scope.isOpen())
        return nullptr;

    const bool inserted = insertRunItemRow(item);
    if (!scope.commit()) {
        // The key was rolled back with the row and will be handed out again: the item is unsaved.
        if (inserted)
            item->setId(0);
        return nullptr;
    }
    return inserted ? item : nullptr;
}

bool CatalogueWriter::deleteCategory(Category *category)
{
    // A key of 0 or less was never stored, so nothing is deleted.
    if (!category || category->id() <= 0)
        return false;
    ChangeScope scope(*this, LeaveToOperation);
    if (!scope.isOpen())
        return false;

    // Both deletions stand or neither does: a category row without its items would lose them, and
    // item rows without their category would linger unseen in the file.
    QSqlQuery query(database());
    for (const QString &statement : {QStringLiteral("DELETE FROM RunItem WHERE cat_id=:cat_id"),
                                     QStringLiteral("DELETE FROM Category WHERE cat_id=:cat_id")}) {
        bool ok = query.prepare(statement);
        if (ok) {
            query.bindValue(QStringLiteral(":cat_id"), category->id());
            ok = query.exec();
        }
        if (!ok) {
            logFailure(query);
            // Returning before the commit leaves the scope to undo an item deletion already done.
            return false;
        }
    }
    return scope.commit();
}

bool CatalogueWriter::deleteRunItem(RunItem *item)
{
    if (!item || item->id() <= 0)
        return false;
    ChangeScope scope(*this, LeaveToOperation);
    if (!scope.isOpen())
        return false;

    const bool deleted = execute(QStringLiteral("DELETE FROM RunItem WHERE ri_id=:ri_id"),
                                 {{QStringLiteral(":ri_id"), item->id()}});
    // The commit runs even after a failed delete; true needs both to succeed.
    const bool committed = scope.commit();
    return deleted && committed;
}

void CatalogueWriter::updateCategory(Category *category)
{
    if (!category)
        return;
    ChangeScope scope(*this, LeaveToOperation);
    if (!scope.isOpen())
        return;

    // The outcome is not returned: a failure is only logged and recorded as lastWriteError.
    execute(QStringLiteral("UPDATE Category SET position=:position, name=:name WHERE cat_id=:cat_id"),
            {{QStringLiteral(":cat_id"), category->id()},
             {QStringLiteral(":position"), category->position()},
             {QStringLiteral(":name"), category->name()}});
    scope.commit();
}

void CatalogueWriter::updateRunItem(RunItem *item)
{
    if (!item)
        return;
    ChangeScope scope(*this, LeaveToOperation);
    if (!scope.isOpen())
        return;

    QSqlQuery query(database());
    // Every field is rewritten, the icon included, by key.
    bool ok = query.prepare(runItemUpdateStatement());
    if (ok) {
        query.bindValue(QStringLiteral(":ri_id"), item->id());
        bindRunItem(query, item);
        ok = query.exec();
    }
    if (!ok)
        logFailure(query);
    scope.commit();
}

void CatalogueWriter::updateItemPositions(Category *category)
{
    // A null category or one without items writes nothing and opens no transaction.
    if (!category || category->runItems().isEmpty())
        return;
    ChangeScope scope(*this, LeaveToOperation);
    if (!scope.isOpen())
        return;

    QSqlQuery query(database());
    const bool prepared =
        query.prepare(QStringLiteral("UPDATE RunItem SET position=:position WHERE ri_id=:ri_id"));
    if (!prepared)
        logFailure(query);

    QList<RunItem *> inserted;
    for (RunItem *item : category->runItems()) {
        if (!scope.isOpen())
            break; // a change that failed writes nothing more
        if (!item)
            continue;
        if (item->id() == 0) {
            // Never stored: it gets its row, and its key, together with the new order.
            if (insertRunItemRow(item))
                inserted.append(item);
            continue;
        }
        // If the update failed to prepare, stored items are skipped, but unstored ones are still
        // inserted above.
        if (!prepared)
            continue;
        query.bindValue(QStringLiteral(":position"), item->position());
        query.bindValue(QStringLiteral(":ri_id"), item->id());
        if (!query.exec())
            logFailure(query);
    }

    // The inserted rows rolled back with the failed commit, so their keys are cleared to mark the
    // items unsaved again, as addRunItem does.
    if (!scope.commit()) {
        for (RunItem *item : std::as_const(inserted))
            item->setId(0);
    }
}

void CatalogueWriter::updateRunItemCategory(RunItem *item)
{
    // A category key of 0 names no category to move to, so nothing is written.
    if (!item || item->categoryId() == 0)
        return;
    ChangeScope scope(*this, LeaveToOperation);
    if (!scope.isOpen())
        return;

    execute(QStringLiteral("UPDATE RunItem SET cat_id=:cat_id WHERE ri_id=:ri_id"),
            {{QStringLiteral(":cat_id"), item->categoryId()}, {QStringLiteral(":ri_id"), item->id()}});
    scope.commit();
}

// Inserts the category with its own position and name, then each item under the category's new
// key. Any failure, or a failed commit, clears the keys of the category and every item through
// `unsaved`, so no object keeps a key that was rolled back.
bool CatalogueWriter::restoreCategory(Category *category)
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
    ChangeScope scope(*this, LeaveToOperation);
    if (!scope.isOpen()) {
        unsaved();
        return false;
    }

    QSqlQuery query(database());
    bool ok = query.prepare(QStringLiteral("INSERT INTO Category (position, name) VALUES(:position, :name)"));
    if (ok) {
        query.bindValue(QStringLiteral(":position"), category->position());
        query.bindValue(QStringLiteral(":name"), category->name());
        ok = query.exec();
    }
    const QVariant id = ok ? query.lastInsertId() : QVariant();
    if (!ok)
        logFailure(query);
    ok = ok && id.isValid();
    if (ok) {
        category->setId(id.toInt());
        for (RunItem *item : category->runItems()) {
            if (!item)
                continue;
            // cat_id is bound from the object, so each item must carry the new key before its
            // insert.
            item->setCategoryId(category->id());
            if (!insertRunItemRow(item)) {
                ok = false;
                break;
            }
        }
    }
    // Without a commit the scope rolls back what was inserted.
    if (!ok || !scope.commit()) {
        unsaved();
        return false;
    }
    return true;
}

// Null entries are skipped, and an empty list commits nothing. A failed prepare stops before any
// row; the first failing update ends the loop and is logged. Returning before the commit undoes
// the positions already written.
bool CatalogueWriter::updateCategoryPositions(const QList<Category *> &categories)
{
    ChangeScope scope(*this, LeaveToOperation);
    if (!scope.isOpen())
        return false;
    QSqlQuery query(database());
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
        logFailure(query);
        return false;
    }
    return scope.commit();
}
