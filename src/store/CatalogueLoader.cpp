// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CatalogueLoader.h"

#include "store/CatalogueConnection.h"
#include "store/CatalogueWriter.h"
#include "store/Category.h"
#include "store/ChangeScope.h"
#include "store/RunItem.h"
#include "store/RunItemRowReader.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <utility>

CatalogueLoader::CatalogueLoader(const CatalogueConnection &catalogue, CatalogueWriter &writer)
    : m_catalogue(catalogue), m_writer(writer)
{}

QList<Category *> CatalogueLoader::loadCategories()
{
    QList<Category *> categories;
    if (!m_catalogue.isOpen())
        return categories;

    QSqlQuery query(m_catalogue.database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT * FROM Category ORDER BY position ASC"))) {
        m_writer.logFailure(query);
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
    // Equal positions, which a file written by another tool or edited by hand can hold, come in the
    // order of the table.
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
    if (!readRunItemRows(m_catalogue.database(), take))
        return categories;
    for (auto it = itemsByCategory.begin(); it != itemsByCategory.end(); ++it) {
        std::stable_sort(it.value().begin(), it.value().end(),
                         [](const RunItem *a, const RunItem *b) { return a->position() < b->position(); });
        for (RunItem *item : std::as_const(it.value()))
            it.key()->addRunItem(item);
    }
    repairPositions(categories);
    return categories;
}

void CatalogueLoader::repairPositions(const QList<Category *> &categories)
{
    // A file written by another tool or edited by hand can have gaps in the positions, or repeats (an
    // item added at the item count where another item already had it): the order shown would then be
    // the table's, not the user's. The lists are in the order the user saw (the table's order for equal
    // positions); numbering them 0..n-1 keeps that order and makes it exact, so that every later write
    // can rely on it.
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
    if ((categoryChanges.isEmpty() && itemChanges.isEmpty()) || !m_catalogue.isWritable())
        return;
    ChangeScope scope(m_writer, ChangeScope::OnFailedStatement::LeaveToOperation);
    if (!scope.isOpen())
        return;
    const std::pair<QString, const QList<std::pair<int, int>> *> updates[] = {
        {QStringLiteral("UPDATE Category SET position=:position WHERE cat_id=:id"), &categoryChanges},
        {QStringLiteral("UPDATE RunItem SET position=:position WHERE ri_id=:id"), &itemChanges},
    };
    for (const auto &[statement, changes] : updates) {
        if (changes->isEmpty())
            continue;
        QSqlQuery query(m_catalogue.database());
        if (!query.prepare(statement)) {
            m_writer.logFailure(query);
            continue;
        }
        for (const auto &[id, position] : *changes) {
            query.bindValue(QStringLiteral(":position"), position);
            query.bindValue(QStringLiteral(":id"), id);
            if (!query.exec())
                m_writer.logFailure(query);
        }
    }
    scope.commit();
}
