// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/CategoryItemModel.h"

#include "models/RunItemListModel.h"
#include "models/WildcardMatcher.h"
#include "store/Category.h"
#include "store/FieldLengths.h"
#include "store/RunItem.h"

#include <algorithm>
#include <utility>

namespace {

// Internal id of a top-level (category) index; a child index carries its category's row instead.
constexpr quintptr TopLevelId = ~quintptr(0);

} // namespace

CategoryItemModel::CategoryItemModel(QObject *parent) : QAbstractItemModel(parent)
{
    // Emitting filterChanged is the only path to applyFilter, so a new pattern reaches every row
    // through this one connection.
    connect(this, &CategoryItemModel::filterChanged, this, &CategoryItemModel::applyFilter);
}

CategoryItemModel::~CategoryItemModel()
{
    // The run-item models are children of this object and outlive this body until QObject deletes
    // them, so each row's ties are cut first; otherwise they could still reach a category that
    // qDeleteAll has just freed.
    for (qsizetype i = 0; i < m_categories.count(); ++i)
        detachRow(m_categories.at(i), m_models.at(i));
    qDeleteAll(m_categories);
}

// Top-level indexes carry TopLevelId and grid indexes carry their category's row. For example, the
// grid under category row 2 is index(0, 0) with internal id 2.
QModelIndex CategoryItemModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    if (parent.isValid())
        return createIndex(row, column, quintptr(parent.row()));
    return createIndex(row, column, TopLevelId);
}

QModelIndex CategoryItemModel::parent(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == TopLevelId)
        return QModelIndex();
    // The parent is rebuilt from the row stored in the grid index's id. Internal id 2 gives back
    // the top-level index of row 2.
    return createIndex(int(index.internalId()), 0, TopLevelId);
}

int CategoryItemModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_categories.count());
    // Each category row has exactly one child, its grid row, and grid rows have none.
    return parent.internalId() == TopLevelId ? 1 : 0;
}

int CategoryItemModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant CategoryItemModel::data(const QModelIndex &index, int role) const
{
    // Only category rows carry data; grid rows, foreign indexes and stale rows fall through
    // topLevelCategory to an empty QVariant.
    const Category *category = topLevelCategory(index);
    if (!category)
        return QVariant();
    if (role == Qt::DisplayRole)
        return FieldLengths::elided(category->name(), FieldLengths::Name);
    if (role == Qt::UserRole)
        return category->id();
    return QVariant();
}

Qt::ItemFlags CategoryItemModel::flags(const QModelIndex &index) const
{
    // Only the root accepts drops; rows can be selected and dragged but no row is itself a drop
    // target.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}

Category *CategoryItemModel::topLevelCategory(const QModelIndex &index) const
{
    // Indexes of another model, grid indexes and rows past the end give null, so callers can pass
    // any index.
    if (!index.isValid() || index.model() != this || index.internalId() != TopLevelId ||
        index.row() >= m_categories.count())
        return nullptr;
    return m_categories.at(index.row());
}

void CategoryItemModel::setCategories(const QList<Category *> &categories)
{
    // An empty list would make beginInsertRows(0, -1), an invalid range, so nothing is announced
    // when there is nothing to insert.
    const bool announce = !categories.isEmpty();
    if (announce)
        beginInsertRows(QModelIndex(), 0, int(categories.count()) - 1);
    m_categories = categories;
    m_models.clear();
    for (Category *category : categories)
        attachCategory(category);
    if (announce)
        endInsertRows();
}

void CategoryItemModel::appendCategory(Category *category)
{
    if (!category)
        return;
    // The new row's number is the current count; with three categories the appended one becomes
    // row 3.
    const int row = int(m_categories.count());
    beginInsertRows(QModelIndex(), row, row);
    m_categories.append(category);
    // Attaching inside the insert keeps m_models and m_filters aligned with m_categories before
    // any view hears of the row.
    attachCategory(category);
    endInsertRows();
}

void CategoryItemModel::attachCategory(Category *category)
{
    // The run-item model lives as long as the row; the grid and its proxy come when a view needs them.
    auto *model = new RunItemListModel(category, this);
    // Appending keeps element i of m_models with the category at row i.
    m_models.append(model);
    // The row starts with an empty pattern, and its count is the model's current row count, as if
    // every item matched.
    m_filters.insert(category, RowFilter{QString(), model->rowCount()});

    connect(model, &RunItemListModel::runItemRemoved, this, &CategoryItemModel::runItemRemoved);
    // The handler is read at removal time, so one set later still applies. Without a handler the
    // unique_ptr ends here and deletes the item.
    model->setRemovalHandler([this](std::unique_ptr<RunItem> runItem) {
        if (m_runItemRemovalHandler)
            m_runItemRemovalHandler(std::move(runItem));
    });
    connect(model, &RunItemListModel::runItemActivated, this, &CategoryItemModel::runItemActivated);
    // Drops onto a category go through moveRunItemToCategory, so they honour setMovesRequested
    // like any other cross-category move.
    connect(model, &RunItemListModel::runItemDroppedOnCategory, this,
            &CategoryItemModel::moveRunItemToCategory);
    connectMoveRequests(category, model);
    // A null category still gets its model and row, but has no category signals to connect.
    if (category) {
        connect(category, &Category::nameChanged, this, &CategoryItemModel::updateCategory);
        connect(category, &Category::runItemPositionChanged, this,
                &CategoryItemModel::runItemPositionChanged);
    }
    // Every row keeps its count of matches up to date, shown or not.
    connect(model, &QAbstractItemModel::rowsInserted, this, &CategoryItemModel::recountRunItemModel);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &CategoryItemModel::recountRunItemModel);
    connect(model, &QAbstractItemModel::modelReset, this, &CategoryItemModel::recountRunItemModel);
}

int CategoryItemModel::visibleItemCount(int row) const
{
    // -1 tells a row out of range apart from a row with no matches.
    if (row < 0 || row >= m_categories.count())
        return -1;
    return m_filters.value(m_categories.at(row)).matches;
}

QString CategoryItemModel::filterPattern(int row) const
{
    if (row < 0 || row >= m_categories.count())
        return QString();
    return m_filters.value(m_categories.at(row)).pattern;
}

RunItemListModel *CategoryItemModel::runItemModelAt(int row) const
{
    // The QPointer yields null once its model has been deleted.
    return row < 0 || row >= m_models.count() ? nullptr : m_models.at(row).data();
}

int CategoryItemModel::rowOfRunItemModel(const RunItemListModel *model) const
{
    if (!model)
        return -1;
    for (qsizetype row = 0; row < m_models.count(); ++row) {
        if (m_models.at(row) == model)
            return int(row);
    }
    return -1;
}

void CategoryItemModel::recount(int row)
{
    // The row must be in range; callers check it.
    const Category *category = m_categories.at(row);
    const auto found = m_filters.find(category);
    // A row with no filter entry has nothing to count into.
    if (found == m_filters.end())
        return;
    int matches = 0;
    if (category) {
        // Matching is case-insensitive against item names. A pattern that matches everything takes
        // the list size without testing names; otherwise each non-null item that matches adds one,
        // so two matching names out of five give 2.
        const auto matcher = WildcardMatcher::shared(found->pattern, Qt::CaseInsensitive);
        if (matcher->matchesEverything()) {
            matches = int(category->runItems().count());
        } else {
            for (const RunItem *item : category->runItems())
                matches += item && matcher->matches(item->name()) ? 1 : 0;
        }
    }
    found->matches = matches;
}

void CategoryItemModel::recountRunItemModel()
{
    // The row is found from the sending model; a signal from a model that is no longer in m_models
    // is ignored.
    const qsizetype row = m_models.indexOf(qobject_cast<RunItemListModel *>(sender()));
    if (row < 0)
        return;
    const int before = m_filters.value(m_categories.at(row)).matches;
    recount(int(row));
    // Only a real change is announced, and it names the row's grid index: row 3 gives index(0, 0,
    // index(3, 0)).
    if (m_filters.value(m_categories.at(row)).matches != before)
        emit visibleItemCountChanged(index(0, 0, index(int(row), 0)));
}

void CategoryItemModel::applyFilter(const QString &pattern)
{
    // The grids take the new pattern into their proxies first, so that they show it when the tree
    // measures; the rows are counted without any view. The tree hears once, after every row has its
    // new figures, so that it lays out once.
    for (RowFilter &filter : m_filters)
        filter.pattern = pattern;
    emit filterPatternsChanged();
    // The lowest row whose count changed. Rows above it keep their heights, so if rows 1 and 4
    // change, the single signal names the grid row of row 1.
    int firstChanged = -1;
    for (qsizetype row = 0; row < m_categories.count(); ++row) {
        const auto found = m_filters.find(m_categories.at(row));
        if (found == m_filters.end())
            continue;
        const int before = found->matches;
        recount(int(row));
        if (firstChanged < 0 && m_filters.value(m_categories.at(row)).matches != before)
            firstChanged = int(row);
    }
    if (firstChanged >= 0)
        emit visibleItemCountsChanged(index(0, 0, index(firstChanged, 0)));
}

void CategoryItemModel::detachRow(Category *category, RunItemListModel *model)
{
    // This drops every connection from the category and from its model to this object, the
    // move-request lambda included, since it has this as its context.
    if (category)
        disconnect(category, nullptr, this, nullptr);
    if (model) {
        disconnect(model, nullptr, this, nullptr);
        model->detachCategory();
    }
}

void CategoryItemModel::deleteCategoryByIndex(const QModelIndex &index)
{
    // Grid rows and foreign indexes are ignored.
    if (topLevelCategory(index))
        removeCategoryRow(index.row(), true);
}

void CategoryItemModel::removeCategoryRow(int row, bool announce)
{
    // The row must be in range.
    Category *category = m_categories.at(row);
    category->setPosition(row); // the place it leaves, to come back to
    // The category and its model leave the parallel lists and the filter hash together, inside the
    // removal, so the three stay aligned for every view.
    beginRemoveRows(QModelIndex(), row, row);
    m_categories.removeAt(row);
    const QPointer<RunItemListModel> model = m_models.takeAt(row);
    m_filters.remove(category);
    detachRow(category, model);
    // The run-item model goes with its row; a grid that still shows it until the view lets go of it
    // shows it empty.
    if (model)
        model->deleteLater();
    // The rest are numbered 0..n-1 again. Removing row 1 of four leaves positions 0, 1, 2, with
    // the former row 2 now at 1.
    renumberCategories();
    // The handler may delete the category at once.
    if (announce) {
        // Only an announced removal hands the category on, and only after detachRow has cut its
        // ties. Without a handler the unique_ptr deletes it at the end of this block. takeCategory
        // skips this, so its caller keeps the pointer.
        std::unique_ptr<Category> removed(category);
        if (m_removalHandler)
            m_removalHandler(std::move(removed));
    }
    // This runs before endRemoveRows, while Qt itself moves only the top-level persistent indexes.
    followGridRowsUp(row);
    endRemoveRows();
}

void CategoryItemModel::followGridRowsUp(int removedRow)
{
    // A grid row names its category by row in its internal id, which Qt cannot know: when a category
    // row goes, the persistent indexes of the grid rows below it (the tree keeps its editors by them)
    // would keep naming the old rows, and the tree would lose those grids.
    QModelIndexList from;
    QModelIndexList to;
    const QModelIndexList persistent = persistentIndexList();
    for (const QModelIndex &index : persistent) {
        const quintptr categoryRow = index.internalId();
        // Only grid indexes below the removed row are renamed. After removing row 1, the grid with
        // id 3 becomes id 2.
        if (categoryRow != TopLevelId && categoryRow > quintptr(removedRow)) {
            from << index;
            to << createIndex(index.row(), index.column(), categoryRow - 1);
        }
    }
    changePersistentIndexList(from, to);
}

void CategoryItemModel::renameCategoryByIndex(const QModelIndex &index)
{
    if (Category *category = topLevelCategory(index))
        emit renameCategoryRequested(category);
}

// Called on a category's nameChanged; a category not in the model repaints nothing.
void CategoryItemModel::updateCategory(Category *category)
{
    if (!category)
        return;
    const qsizetype row = m_categories.indexOf(category);
    if (row < 0)
        return;
    const QModelIndex changed = index(int(row), 0);
    emit dataChanged(changed, changed);
}

void CategoryItemModel::moveRunItemToCategory(int sourceCategoryId, int runItemId, int targetCategoryId,
                                              int targetPosition)
{
    // Unknown ids, an item not in the source, or rows without a model end the call silently.
    Category *source = categoryById(sourceCategoryId);
    Category *target = categoryById(targetCategoryId);
    if (!source || !target)
        return;
    RunItem *item = source->runItemById(runItemId);
    if (!item)
        return;
    const QModelIndex sourceIndex = indexOfCategory(sourceCategoryId);
    const QModelIndex targetIndex = indexOfCategory(targetCategoryId);
    if (!sourceIndex.isValid() || !targetIndex.isValid())
        return;
    // value() gives a null QPointer for a row out of range.
    RunItemListModel *sourceModel = m_models.value(sourceIndex.row());
    RunItemListModel *targetModel = m_models.value(targetIndex.row());
    if (!sourceModel || !targetModel)
        return;
    // With requests on, nothing moves here. Whoever answers the signal carries the move out
    // through relocateRunItem, which finds the source itself.
    if (m_movesRequested) {
        emit runItemMoveRequested(item, target, targetPosition);
        return;
    }
    moveBetweenCategories(item, source, sourceModel, targetModel, targetPosition);
}

void CategoryItemModel::moveBetweenCategories(RunItem *runItem, Category *source,
                                              RunItemListModel *sourceModel, RunItemListModel *targetModel,
                                              int position)
{
    // The item leaves the source before it enters the target, so it is never listed twice.
    sourceModel->takeRunItem(runItem);
    // The target renumbers its items, which writes its positions, before the item's new category is
    // written.
    targetModel->insertRunItem(runItem, position);
    emit runItemMoved(runItem);
    // The items the moved one left behind moved up to close the gap; their positions are written last.
    if (!source->runItems().isEmpty())
        emit runItemPositionChanged(source);
}

void CategoryItemModel::addRunItemToCategory(RunItem *runItem, Category *category)
{
    // A category that is not in the model takes nothing.
    if (!runItem || !category)
        return;
    const qsizetype row = m_categories.indexOf(category);
    if (row < 0)
        return;
    if (RunItemListModel *model = m_models.value(row))
        model->addRunItem(runItem);
}

Category *CategoryItemModel::categoryById(int id) const
{
    // This is a linear search that returns the first category with that id.
    for (Category *category : m_categories) {
        if (category && category->id() == id)
            return category;
    }
    return nullptr;
}

QModelIndex CategoryItemModel::indexOfCategory(int categoryId) const
{
    for (qsizetype row = 0; row < m_categories.count(); ++row) {
        const Category *category = m_categories.at(row);
        if (category && category->id() == categoryId)
            return index(int(row), 0);
    }
    return QModelIndex();
}

void CategoryItemModel::setCategoryRemovalHandler(CategoryRemovalHandler handler)
{
    m_removalHandler = std::move(handler);
}

void CategoryItemModel::setRunItemRemovalHandler(RunItemRemovalHandler handler)
{
    m_runItemRemovalHandler = std::move(handler);
}

void CategoryItemModel::setMovesRequested(bool requested)
{
    // The flag is kept so that models attached later take it up in connectMoveRequests.
    m_movesRequested = requested;
    for (RunItemListModel *model : std::as_const(m_models)) {
        if (model)
            model->setMovesRequested(requested);
    }
}

void CategoryItemModel::connectMoveRequests(Category *category, RunItemListModel *model)
{
    model->setMovesRequested(m_movesRequested);
    connect(model, &RunItemListModel::runItemMoveRequested, this,
            [this, category](RunItem *runItem, int index) {
                // The captured category pointer stays valid across row moves. A request from a
                // category that has since left the model is dropped.
                if (m_categories.contains(category))
                    emit runItemMoveRequested(runItem, category, index);
            });
}

Category *CategoryItemModel::categoryOfRunItem(const RunItem *runItem) const
{
    if (!runItem)
        return nullptr;
    // The item's own category id is checked against the list that holds it. An item whose id no
    // longer matches, or that was taken out, gives null.
    Category *category = categoryById(runItem->categoryId());
    if (category && category->runItems().contains(runItem))
        return category;
    return nullptr;
}

bool CategoryItemModel::relocateRunItem(RunItem *runItem, Category *target, int index)
{
    Category *source = categoryOfRunItem(runItem);
    const qsizetype sourceRow = m_categories.indexOf(source);
    const qsizetype targetRow = m_categories.indexOf(target);
    if (!source || sourceRow < 0 || targetRow < 0)
        return false;
    RunItemListModel *sourceModel = m_models.value(sourceRow);
    RunItemListModel *targetModel = m_models.value(targetRow);
    if (!sourceModel || !targetModel)
        return false;
    // Within one category the item moves from its current index to `index`. Between categories a
    // negative index becomes 0, so -1 inserts at the front.
    if (source == target)
        sourceModel->moveRunItem(int(source->runItems().indexOf(runItem)), index);
    else
        moveBetweenCategories(runItem, source, sourceModel, targetModel, std::max(index, 0));
    return true;
}

void CategoryItemModel::refreshRunItem(RunItem *runItem, const QList<int> &roles)
{
    // An item in no category of this model is ignored.
    const qsizetype row = m_categories.indexOf(categoryOfRunItem(runItem));
    if (row < 0)
        return;
    if (RunItemListModel *model = m_models.value(row))
        model->refreshRunItem(runItem, roles);
}

void CategoryItemModel::renumberCategories()
{
    for (qsizetype row = 0; row < m_categories.count(); ++row) {
        // A null category keeps its row but gets no position.
        if (Category *category = m_categories.at(row))
            category->setPosition(int(row));
    }
}

void CategoryItemModel::moveCategory(Category *category, int row)
{
    const int from = int(m_categories.indexOf(category));
    if (from < 0)
        return;
    // The target is clamped to the rows there are: with four categories, row 10 becomes 3 and -2
    // becomes 0. from >= 0 guarantees a non-empty list, so the bounds are valid.
    const int to = std::clamp(row, 0, int(m_categories.count()) - 1);
    if (from == to)
        return;
    // Every row between the two places shifts by one. Grid rows name their category by its row, so
    // their persistent indexes (the tree keeps its grids and its open rows by them) move too.
    const auto newRow = [from, to](int old) {
        if (old == from)
            return to;
        if (from < to && old > from && old <= to)
            return old - 1;
        if (to < from && old >= to && old < from)
            return old + 1;
        return old;
    };
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_categories.move(from, to);
    m_models.move(from, to);
    // Taken after the lists moved, but the persistent indexes still hold the old rows until
    // changePersistentIndexList below.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before) {
        // Category indexes change their row. Grid indexes keep row 0 and change the category row
        // in their id.
        if (index.internalId() == TopLevelId)
            after << createIndex(newRow(index.row()), index.column(), TopLevelId);
        else
            after << createIndex(index.row(), index.column(), quintptr(newRow(int(index.internalId()))));
    }
    changePersistentIndexList(before, after);
    // Positions are renumbered before layoutChanged, so views that react see the new numbers.
    renumberCategories();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CategoryItemModel::insertCategory(Category *category, int row)
{
    if (!category || m_categories.contains(category))
        return;
    appendCategory(category);
    moveCategory(category, row);
    // When the appended row already is the target (row at or past the end), moveCategory returns
    // before numbering, so the positions are written here.
    renumberCategories();
}

bool CategoryItemModel::takeCategory(Category *category)
{
    const qsizetype row = m_categories.indexOf(category);
    if (!category || row < 0)
        return false;
    // No removal handler runs, so the caller keeps the category.
    removeCategoryRow(int(row), false);
    return true;
}

void CategoryItemModel::insertRunItem(RunItem *runItem, Category *category, int index)
{
    const qsizetype row = m_categories.indexOf(category);
    // A category not in the model takes nothing; a negative index becomes 0.
    if (!runItem || row < 0)
        return;
    if (RunItemListModel *model = m_models.value(row))
        model->insertRunItem(runItem, std::max(index, 0));
}

bool CategoryItemModel::takeRunItem(RunItem *runItem)
{
    const qsizetype row = m_categories.indexOf(categoryOfRunItem(runItem));
    // False when the item is in no category of this model.
    RunItemListModel *model = row < 0 ? nullptr : m_models.value(row).data();
    if (!model)
        return false;
    model->takeRunItem(runItem);
    return true;
}
