// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CatalogueRecordStore.h"

#include "store/CatalogueConnection.h"
#include "store/CatalogueWriter.h"
#include "store/Category.h"
#include "store/ChangeScope.h"
#include "store/RunItem.h"
#include "store/RunItemRowReader.h"

#include <QByteArray>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <memory>

CatalogueRecordStore::CatalogueRecordStore(const CatalogueConnection &catalogue, CatalogueWriter &writer)
    : m_catalogue(catalogue), m_writer(writer)
{}

// Builds the result in two passes: every category row ordered by position, with a map from key to
// index in the list, then every run item row from readRunItemRows, each attached to its category
// through that map. On any failure the list is left empty and false is returned, so a caller never
// holds half a catalogue.
bool CatalogueRecordStore::readRecords(QList<CategoryRecord> *records, QString *error)
{
    // Cleared first so that each early return leaves an empty list rather than records from an
    // earlier call.
    records->clear();
    // A catalogue that is not open is not queried; the connection's own access problem becomes the
    // reason.
    if (!m_catalogue.isOpen()) {
        *error = m_catalogue.accessProblem();
        return false;
    }
    QSqlQuery query(m_catalogue.database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT cat_id, position, name FROM Category ORDER BY position ASC"))) {
        m_writer.logFailure(query);
        *error = query.lastError().text();
        return false;
    }
    // Key to index in `records`; categories with keys 7 and 3 read in that order give {7: 0, 3:
    // 1}. Insert replaces, so a repeated key would map to the last row read.
    QHash<int, qsizetype> indexById;
    while (query.next()) {
        CategoryRecord category;
        category.id = query.value(0).toInt();
        category.position = query.value(1).toInt();
        category.name = query.value(2).toString();
        // The size is taken before the append, so it is the index the record is about to occupy.
        indexById.insert(category.id, records->size());
        records->append(category);
    }

    // Takes ownership of each RunItem it is handed and deletes it on every path, the early return
    // included; only the plain record copied from it is kept.
    const auto take = [records, &indexById](RunItem *read) {
        const std::unique_ptr<RunItem> item(read);
        const auto found = indexById.constFind(item->categoryId());
        if (found == indexById.constEnd())
            return; // left behind by a category that is gone, as at load
        RunItemRecord record;
        record.id = item->id();
        record.position = item->position();
        record.name = item->name();
        record.filePath = item->filePath();
        record.arguments = item->arguments();
        record.workingDirectory = item->workingDirectory();
        record.iconPath = item->iconPath();
        // The stored bytes are copied as they are, not re-encoded from a picture.
        record.iconData = item->encodedIcon();
        (*records)[found.value()].runItems.append(record);
    };
    // A failure here also drops the categories already read. `error` is handed on to the row
    // reader for its reason.
    if (!readRunItemRows(m_catalogue.database(), take, error)) {
        records->clear();
        return false;
    }
    // The order of the load: by position, equal positions in the order of the table.
    for (CategoryRecord &category : *records) {
        // A stable sort keeps table order among equal positions: items with positions 1, 0, 1 in
        // table order A, B, C come out B, A, C.
        std::stable_sort(
            category.runItems.begin(), category.runItems.end(),
            [](const RunItemRecord &a, const RunItemRecord &b) { return a.position < b.position; });
    }
    return true;
}

// One ChangeScope holds every insert. The first free category position is found, both inserts are
// prepared once, then each record's category and items are inserted while the matching objects are
// built. The first failure stops all further work; without a commit the rows roll back, and the
// objects built so far are deleted.
bool CatalogueRecordStore::addRecords(const QList<CategoryRecord> &records, QList<Category *> *added,
                                      QString *error)
{
    // Empty on every failure path, so the caller owns nothing unless true comes back.
    added->clear();
    ChangeScope scope(m_writer, ChangeScope::OnFailedStatement::LeaveToOperation);
    if (!scope.isOpen()) {
        *error = scope.beginError().isEmpty() ? m_catalogue.accessProblem() : scope.beginError();
        return false;
    }

    QString failure;
    QList<Category *> categories;
    // Logs the statement and keeps its text. A non-empty `failure` is the one flag every later
    // step checks before doing more.
    const auto fail = [&](const QSqlQuery &query) {
        m_writer.logFailure(query);
        failure = query.lastError().text();
    };

    // After every category there is, whatever positions earlier deletions left.
    QSqlQuery query(m_catalogue.database());
    int nextPosition = 0;
    // coalesce turns the max of an empty table into 0; otherwise it is one past the highest.
    // Positions 0, 2, 5 left by deletions give 6, so new categories take 6, 7, … and no existing
    // row is touched.
    if (query.exec(QStringLiteral("SELECT coalesce(max(position) + 1, 0) FROM Category")) && query.next())
        nextPosition = query.value(0).toInt();
    else
        fail(query);

    QSqlQuery categoryInsert(m_catalogue.database());
    QSqlQuery itemInsert(m_catalogue.database());
    // Skipped once the position query has failed, so the first reason is the one kept.
    if (failure.isEmpty() && (!categoryInsert.prepare(QStringLiteral(
                                  "INSERT INTO Category (position, name) VALUES(:position, :name)")) ||
                              !itemInsert.prepare(CatalogueWriter::runItemInsertStatement()))) {
        // The category insert is blamed when it carries an error, otherwise the item insert.
        fail(categoryInsert.lastError().isValid() ? categoryInsert : itemInsert);
    }

    // An item failure breaks only the inner loop; this check of `failure` then ends the outer one.
    for (const CategoryRecord &record : records) {
        if (!failure.isEmpty())
            break;
        categoryInsert.bindValue(QStringLiteral(":position"), nextPosition);
        categoryInsert.bindValue(QStringLiteral(":name"), record.name);
        if (!categoryInsert.exec()) {
            fail(categoryInsert);
            break;
        }
        // The object joins `categories` right after its row is stored, so it is deleted with the
        // others if anything later fails.
        auto *category = new Category(nullptr);
        category->setId(categoryInsert.lastInsertId().toInt());
        // Positions follow the order of `records`, counting up from nextPosition.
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
            // A record without icon bytes is stored as a zero-length value, the same value
            // encodeIcon writes for an item with no picture.
            if (!itemInsert.exec()) {
                fail(itemInsert);
                break;
            }
            item->setId(itemInsert.lastInsertId().toInt());
            // Only real icon bytes are set on the object; an item whose record had none is left as
            // it was built.
            if (!itemRecord.iconData.isEmpty())
                item->setEncodedIcon(itemRecord.iconData);
        }
    }

    // Without a commit the scope rolls every row back.
    if (failure.isEmpty() && !scope.commit())
        failure = tr("The catalogue could not be saved.");
    // A failed commit becomes a sentence for the user, and is handled like a failed statement.
    if (!failure.isEmpty()) {
        // Every category object built is deleted, and `added` stays empty.
        qDeleteAll(categories);
        *error = failure;
        return false;
    }
    *added = categories;
    return true;
}
