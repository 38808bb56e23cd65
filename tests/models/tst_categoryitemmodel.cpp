// SPDX-License-Identifier: GPL-3.0-or-later
#include "../support/CategoryTree.h"
#include "../support/NoDesktopOpener.h"
#include "models/CategoryItemModel.h"
#include "models/RunItemListModel.h"
#include "models/RunItemMimePayload.h"
#include "store/Category.h"
#include "store/DataManager.h"
#include "store/RunItem.h"
#include "widgets/GridPool.h"
#include "widgets/RunItemDelegate.h"
#include "widgets/RunItemListWidget.h"

#include <QAbstractItemModelTester>
#include <QDesktopServices>
#include <QDir>
#include <QHeaderView>
#include <QMimeData>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>
#include <memory>

namespace {

// Returns a new category with one new item per name, positioned 0, 1, … in list order; the caller
// or the model that takes it owns it. The category's own position is left unset, and fill() sets
// it.
Category *makeCategory(int id, const QStringList &names)
{
    auto *category = new Category;
    category->setId(id);
    category->setName(QStringLiteral("Category %1").arg(id));
    int position = 0;
    for (const QString &name : names) {
        auto *item = new RunItem;
        item->setId(id * 100 + position); // 10100, 10101, ... for category 101
        item->setPosition(position++);
        item->setName(name);
        category->addRunItem(item);
    }
    return category;
}

// Item names in the category's own order, straight from the store objects and not from any view.
QStringList namesOf(const Category *category)
{
    QStringList names;
    for (const RunItem *item : category->runItems())
        names << item->name();
    return names;
}

// Item positions in the category's own order, to check that moves renumber from 0 and close any
// gaps.
QList<int> positionsOf(const Category *category)
{
    QList<int> positions;
    for (const RunItem *item : category->runItems())
        positions << item->position();
    return positions;
}

// Reads through the grid's model, which is its filter proxy, so items hidden by the filter are
// left out. The widget must be a RunItemListWidget.
QStringList visibleNames(QWidget *grid)
{
    const QAbstractItemModel *model = static_cast<RunItemListWidget *>(grid)->model();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

// The category tree as the main window builds it: a tree view over the model, the grid pool making
// the grids and opening each as the persistent editor of its row, the delegate handing them out.
struct Tree
{
    Tree()
    {
        // Model and pool are children of the view, so they go with it when the Tree ends.
        model = new CategoryItemModel(&view);
        grids = new GridPool(&view, &view);
        // The tester checks the model's invariants after every change and reports breaches as
        // QtTest failures.
        tester = std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // No header, indentation or decoration, so each grid row spans the viewport's width;
        // addRunItemToCategoryRefitsGrid derives the icons per row from that width.
        view.header()->hide();
        view.setIndentation(0);
        view.setRootIsDecorated(false);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setModel(model);
        grids->setModel(model);
        view.setItemDelegate(new RunItemDelegate(grids, &view));
        view.resize(400, 600);
    }

    // Categories A (101): Notepad, Paint, Mail; B (102): Terminal, Clock; C (103): Calculator.
    void fill()
    {
        const QList<Category *> categories{makeCategory(101, {"Notepad", "Paint", "Mail"}),
                                           makeCategory(102, {"Terminal", "Clock"}),
                                           makeCategory(103, {"Calculator"})};
        for (int row = 0; row < categories.size(); ++row)
            categories.at(row)->setPosition(row); // as the store loads them
        model->setCategories(categories);
        // Expanded so that every category's grid row is shown and gets its persistent editor.
        view.expandAll();
    }
    bool show()
    {
        view.show();
        // False if the window is not exposed or the grids do not settle within the default wait.
        return QTest::qWaitForWindowExposed(&view) && QTest::qWaitFor([this] { return gridsInPlace(&view); });
    }
    // gridAt makes the grid when it does not exist yet, unlike existingGridAt, as setCategories
    // shows.
    RunItemListWidget *grid(int row) const { return grids->gridAt(row); }
    Category *category(int row) const { return model->categories().at(row); }

    QTreeView view;
    CategoryItemModel *model = nullptr;
    GridPool *grids = nullptr;
    // Declared after the view, so it is destroyed before the view and the model it watches.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// A drop as the window system delivers it: the drag enters (which makes the widget the drop target),
// moves, and drops, all with the same action.
bool dropOn(QWidget *viewport, const QPoint &position, const QMimeData *mime, Qt::DropAction action)
{
    // Both actions are offered and the chosen one is set on each event, as a window system does
    // when a modifier key picks copy.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(position, offered, mime, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(action);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(position, offered, mime, Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(action);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(position, offered, mime, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(action);
    QApplication::sendEvent(viewport, &drop);
    // Whether the widget accepted the final drop event.
    return drop.isAccepted();
}

// Collects URLs that QDesktopServices would have opened, so a test can prove nothing was opened.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void openUrl(const QUrl &url) { urls << url; }
};

} // namespace

class TestCategoryItemModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void indexScheme();
    void setCategories_data();
    void setCategories();
    void appendCategoryAndLookups();
    void deleteCategoryWhileItsGridLives();
    void deleteCategoryWithoutView();
    void deleteAndRenameIgnoreOtherIndexes();
    void renameAndUpdate();
    void moveRunItemToCategory_data();
    void moveRunItemToCategory();
    void addRunItemToCategoryRefitsGrid();
    void filter_data();
    void filter();
    void newCategoryStartsUnfiltered();
    void dropsAsTheUserSeesThem_data();
    void dropsAsTheUserSeesThem();
    void gridWiring();
    void storeKeepsWhatTheDropsDid();
    void moveCategory_data();
    void moveCategory();
    void takeAndInsertCategory();
    void movesRequested();
};

void TestCategoryItemModel::initTestCase()
{
    // Needed for QSignalSpy arguments and value<RunItem *>() and value<Category *>() on signal
    // arguments.
    qRegisterMetaType<RunItem *>();
    qRegisterMetaType<Category *>();
}

void TestCategoryItemModel::init()
{
    // Qt's own wildcard conversion warns on patterns it cannot convert; ours never should.
    QTest::failOnWarning(QRegularExpression(".*"));
}

// Two levels: each top row is a category with internalId all ones, and its only child is the grid
// row, whose internalId is the category's row.
void TestCategoryItemModel::indexScheme()
{
    Tree tree;
    tree.fill();
    CategoryItemModel *m = tree.model;
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m->columnCount(), 1);
    for (int row = 0; row < 3; ++row) {
        const QModelIndex category = m->index(row, 0);
        QCOMPARE(category.internalId(), ~quintptr(0));
        QVERIFY(!m->parent(category).isValid());
        QCOMPARE(m->rowCount(category), 1);
        QCOMPARE(m->columnCount(category), 1);
        const QModelIndex grid = m->index(0, 0, category);
        QCOMPARE(grid.internalId(), quintptr(row));
        QCOMPARE(m->parent(grid), category);
        QCOMPARE(m->rowCount(grid), 0);
        // Only the rows and the column that exist have indexes.
        QVERIFY(!m->index(1, 0, category).isValid());
        QVERIFY(!m->index(0, 1, category).isValid());
        QVERIFY(!m->index(0, 0, grid).isValid());
        QVERIFY(!m->index(row, 1).isValid());
        QCOMPARE(tree.grids->gridRowOf(tree.grid(row)), grid);
        QCOMPARE(category.data(Qt::UserRole), QVariant(101 + row));
        QCOMPARE(category.data(Qt::DisplayRole).toString(), QStringLiteral("Category %1").arg(101 + row));
        QVERIFY(!category.data(Qt::DecorationRole).isValid());
        QVERIFY(!grid.data(Qt::DisplayRole).isValid());
        QVERIFY(!grid.data(Qt::UserRole).isValid());
        // Category and grid rows are selectable, draggable and enabled, and neither accepts drops
        // itself.
        QCOMPARE(m->flags(category), Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
        QCOMPARE(m->flags(grid), Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    }
    // The invisible root accepts drops and nothing else.
    QCOMPARE(m->flags(QModelIndex()), Qt::ItemFlags(Qt::ItemIsDropEnabled));
    QVERIFY(!m->index(3, 0).isValid());
    QVERIFY(!m->index(-1, 0).isValid());
}

void TestCategoryItemModel::setCategories_data()
{
    QTest::addColumn<int>("count");
    QTest::addRow("none") << 0;
    QTest::addRow("five") << 5;
}

void TestCategoryItemModel::setCategories()
{
    QFETCH(int, count);
    Tree tree;
    QSignalSpy aboutToInsert(tree.model, &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy inserted(tree.model, &QAbstractItemModel::rowsInserted);
    QList<Category *> categories;
    for (int i = 0; i < count; ++i)
        categories << makeCategory(201 + i, {"Item"});

    tree.model->setCategories(categories);
    QCOMPARE(tree.model->categories(), categories);
    // Grids come when they are first needed, one for each row, in any order.
    for (int i = 0; i < count; ++i)
        QVERIFY(!tree.grids->existingGridAt(i));
    QList<RunItemListWidget *> made;
    // Grids are asked for from the last row back, to show that creation order does not matter;
    // prepend keeps made in row order.
    for (int i = count - 1; i >= 0; --i)
        made.prepend(tree.grid(i));
    for (int i = 0; i < count; ++i) {
        QVERIFY(made.at(i));
        QCOMPARE(tree.grids->existingGridAt(i), made.at(i));
        // Each grid appears once, so no two rows share a grid.
        QCOMPARE(made.count(made.at(i)), 1);
    }
    if (count == 0) {
        QCOMPARE(aboutToInsert.count(), 0);
        QCOMPARE(inserted.count(), 0);
        return;
    }
    QCOMPARE(aboutToInsert.count(), 1);
    // One insertion spanning every row: for five categories, first 0 and last 4.
    QCOMPARE(aboutToInsert.at(0).at(1).toInt(), 0);
    QCOMPARE(aboutToInsert.at(0).at(2).toInt(), count - 1);
    QCOMPARE(inserted.count(), 1);
    for (int i = 0; i < count; ++i) {
        RunItemListWidget *grid = made.at(i);
        QCOMPARE(tree.grids->gridRowOf(grid), tree.model->index(0, 0, tree.model->index(i, 0)));
        QCOMPARE(grid->property("categoryId"), QVariant(201 + i));
        // The grid shows its category through an unsorted, case-insensitive filter proxy that it owns.
        auto *proxy = qobject_cast<QSortFilterProxyModel *>(grid->model());
        QVERIFY(proxy);
        QCOMPARE(proxy->parent(), grid);
        QVERIFY(!proxy->dynamicSortFilter());
        QCOMPARE(proxy->filterCaseSensitivity(), Qt::CaseInsensitive);
        auto *runItems = qobject_cast<RunItemListModel *>(proxy->sourceModel());
        QVERIFY(runItems);
        // Each row has its own run-item model, owned by the category model and found from either
        // side.
        QCOMPARE(runItems, tree.model->runItemModelAt(i));
        QCOMPARE(tree.model->rowOfRunItemModel(runItems), i);
        QCOMPARE(runItems->parent(), tree.model);
        QCOMPARE(runItems->category(), categories.at(i));
        // The tree took the grid as the editor of the category's child row.
        QCOMPARE(tree.view.indexWidget(tree.grids->gridRowOf(grid)), grid);
        QCOMPARE(grid->parentWidget(), tree.view.viewport());
    }
}

void TestCategoryItemModel::appendCategoryAndLookups()
{
    Tree tree;
    tree.fill();
    QSignalSpy inserted(tree.model, &QAbstractItemModel::rowsInserted);
    Category *fourth = makeCategory(104, {"Mail"});

    tree.model->appendCategory(fourth);
    QCOMPARE(inserted.count(), 1);
    // An appended category is one row inserted at the end, 3 to 3, and its grid is made only when
    // asked for.
    QCOMPARE(inserted.at(0).at(1).toInt(), 3);
    QCOMPARE(inserted.at(0).at(2).toInt(), 3);
    QCOMPARE(tree.grids->existingGridAt(3), nullptr);
    QCOMPARE(tree.model->runItemModelAt(3)->category(), fourth);
    QCOMPARE(tree.model->visibleItemCount(3), 1);
    RunItemListWidget *grid = tree.grid(3);
    QVERIFY(grid);
    QCOMPARE(tree.grids->existingGridAt(3), grid);
    QCOMPARE(tree.model->categories().count(), 4);

    // Lookups with unknown ids, out-of-range rows or null give null, an invalid index, -1 or an
    // empty pattern, and no failure.
    QCOMPARE(tree.model->categoryById(104), fourth);
    QCOMPARE(tree.model->categoryById(999), nullptr);
    QCOMPARE(tree.model->indexOfCategory(104), tree.model->index(3, 0));
    QVERIFY(!tree.model->indexOfCategory(999).isValid());
    QCOMPARE(tree.model->runItemModelAt(4), nullptr);
    QCOMPARE(tree.model->runItemModelAt(-1), nullptr);
    QCOMPARE(tree.model->rowOfRunItemModel(nullptr), -1);
    QCOMPARE(tree.model->visibleItemCount(4), -1);
    QCOMPARE(tree.model->filterPattern(-1), QString());
    QCOMPARE(tree.grids->gridAt(4), nullptr);
    QCOMPARE(tree.grids->gridAt(-1), nullptr);
    QVERIFY(!tree.grids->gridRowOf(nullptr).isValid());
    RunItemListWidget stranger(nullptr);
    QVERIFY(!tree.grids->gridRowOf(&stranger).isValid());
    // The pool disposes only grids it made itself and returns false for any other.
    QVERIFY(!tree.grids->dispose(&stranger));
}

void TestCategoryItemModel::deleteCategoryWhileItsGridLives()
{
    Tree tree;
    tree.fill();
    QVERIFY(tree.show());
    // QPointers become null when their objects are deleted, so the end of the test can tell when
    // the grid, proxy and run-item model are gone.
    QPointer<RunItemListWidget> removedGrid = tree.grid(1);
    QPointer<QAbstractItemModel> removedProxy = removedGrid->model();
    QPointer<QAbstractItemModel> removedRunItems =
        static_cast<QSortFilterProxyModel *>(removedGrid->model())->sourceModel();
    Category *removed = tree.category(1);
    QSignalSpy rowsRemoved(tree.model, &QAbstractItemModel::rowsRemoved);

    // The controller deletes the category the moment it takes it over, before the row is gone.
    bool wasInList = true;
    int rowsRemovedBefore = -1;
    // The handler gets ownership. When it runs, the category is already out of categories() but
    // rowsRemoved has not been emitted yet, and the category is deleted as the lambda returns.
    tree.model->setCategoryRemovalHandler([&](std::unique_ptr<Category> category) {
        wasInList = tree.model->categories().contains(category.get());
        rowsRemovedBefore = int(rowsRemoved.count());
        QCOMPARE(category.get(), removed);
    });
    tree.model->deleteCategoryByIndex(tree.model->index(1, 0));
    QVERIFY(!wasInList);
    QCOMPARE(rowsRemovedBefore, 0);
    QCOMPARE(rowsRemoved.count(), 1);

    // The grid lives on until its deferred deletion; nothing it does may touch the deleted category.
    emit tree.model->filterChanged("a");
    if (removedGrid) {
        removedGrid->grab();
        removedGrid->updateSize();
    }
    // Painting the whole tree after the removal must work with the row already gone.
    tree.view.grab();
    QCOMPARE(tree.model->rowCount(), 2);
    QCOMPARE(tree.grid(0)->property("categoryId"), QVariant(101));
    // The rows below moved up: grid row 1 now belongs to category 103.
    QCOMPARE(tree.grid(1)->property("categoryId"), QVariant(103));
    // The grid below the removed row still sits in its category's row.
    const QModelIndex lastGridRow = tree.grids->gridRowOf(tree.grid(1));
    QCOMPARE(tree.view.indexWidget(lastGridRow), tree.grid(1));
    // Geometry follows after a layout pass, hence QTRY.
    QTRY_COMPARE(tree.grid(1)->geometry(), tree.view.visualRect(lastGridRow));
    QVERIFY(tree.grid(1)->isVisible());
    QCOMPARE(visibleNames(tree.grid(0)), QStringList({"Notepad", "Paint", "Mail"}));
    QCOMPARE(visibleNames(tree.grid(1)), QStringList({"Calculator"}));

    // The grid, its proxy and the run-item model all go with the grid's deferred deletion, so the
    // test waits for them.
    QTRY_VERIFY(!removedGrid);
    QVERIFY(!removedProxy);
    QVERIFY(!removedRunItems);
}

void TestCategoryItemModel::deleteCategoryWithoutView()
{
    // No view and no grid pool: only the model and its run-item models are involved.
    auto model = std::make_unique<CategoryItemModel>();
    model->setCategories({makeCategory(101, {"A"}), makeCategory(102, {"B"}), makeCategory(103, {"C"})});
    QPointer<Category> first = model->categories().at(0);
    QPointer<RunItemListModel> firstItems = model->runItemModelAt(0);

    // Without a handler the model deletes what it took out, and the row's run items go with it.
    model->deleteCategoryByIndex(model->index(0, 0));
    QCOMPARE(model->categories().count(), 2);
    // The category is deleted at once, which is why a plain QVERIFY suffices; the run-item model
    // goes later, hence QTRY.
    QVERIFY(!first);
    QTRY_VERIFY(!firstItems);

    // A handler takes the category over, with its items.
    std::unique_ptr<Category> taken;
    // The handler keeps the category in taken, which deletes it at the end of the test.
    model->setCategoryRemovalHandler(
        [&](std::unique_ptr<Category> category) { taken = std::move(category); });
    Category *second = model->categories().at(0);
    model->deleteCategoryByIndex(model->index(0, 0));
    QCOMPARE(taken.get(), second);
    QCOMPARE(namesOf(taken.get()), QStringList({"B"}));
    QCOMPARE(model->categories().count(), 1);

    // The category that is left goes with the model.
    QPointer<Category> last = model->categories().at(0);
    // Destroying the model deletes the categories it still holds.
    model.reset();
    QVERIFY(!last);
}

void TestCategoryItemModel::deleteAndRenameIgnoreOtherIndexes()
{
    Tree tree;
    tree.fill();
    int removed = 0;
    tree.model->setCategoryRemovalHandler([&](std::unique_ptr<Category>) { ++removed; });
    QSignalSpy rename(tree.model, &CategoryItemModel::renameCategoryRequested);
    QStandardItemModel other(5, 1);
    const QModelIndexList indexes{QModelIndex(), tree.model->index(0, 0, tree.model->index(1, 0)),
                                  other.index(1, 0), other.index(4, 0)};
    for (const QModelIndex &index : indexes) {
        tree.model->deleteCategoryByIndex(index);
        tree.model->renameCategoryByIndex(index);
    }
    QCOMPARE(removed, 0);
    QCOMPARE(rename.count(), 0);
    QCOMPARE(tree.model->rowCount(), 3);
}

void TestCategoryItemModel::renameAndUpdate()
{
    Tree tree;
    tree.fill();
    QSignalSpy rename(tree.model, &CategoryItemModel::renameCategoryRequested);
    QSignalSpy changed(tree.model, &QAbstractItemModel::dataChanged);

    tree.model->renameCategoryByIndex(tree.model->index(2, 0));
    QCOMPARE(rename.count(), 1);
    // Renaming only asks: the signal carries the category and the model's data is unchanged.
    QCOMPARE(rename.at(0).at(0).value<Category *>(), tree.category(2));
    QCOMPARE(changed.count(), 0);

    // Renaming the category object itself makes the model emit dataChanged for that one row.
    tree.category(1)->setName("Tools");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), tree.model->index(1, 0));
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>(), tree.model->index(1, 0));
    QCOMPARE(tree.model->index(1, 0).data().toString(), QStringLiteral("Tools"));

    Category stranger;
    // A category the model does not hold, and null, change nothing and emit nothing.
    tree.model->updateCategory(&stranger);
    tree.model->updateCategory(nullptr);
    QCOMPARE(changed.count(), 1);
}

void TestCategoryItemModel::moveRunItemToCategory_data()
{
    QTest::addColumn<int>("sourceId");
    QTest::addColumn<int>("runItemId");
    QTest::addColumn<int>("targetId");
    QTest::addColumn<int>("targetPosition");
    QTest::addColumn<QStringList>("namesA");
    QTest::addColumn<QStringList>("namesB");
    QTest::addColumn<QList<int>>("positionsA");
    QTest::addColumn<QList<int>>("positionsB");

    const QStringList a{"Notepad", "Paint", "Mail"};
    const QStringList b{"Terminal", "Clock"};
    QTest::addRow("second of A to the front of B")
        << 101 << 10101 << 102 << 0 << QStringList{"Notepad", "Mail"}
        << QStringList{"Paint", "Terminal", "Clock"} << QList<int>{0, 1} << QList<int>{0, 1, 2};
    // A target position past the end, 100, appends: Notepad ends up last in B and both categories
    // renumber from 0.
    QTest::addRow("past the end of B appends")
        << 101 << 10100 << 102 << 100 << QStringList{"Paint", "Mail"}
        << QStringList{"Terminal", "Clock", "Notepad"} << QList<int>{0, 1} << QList<int>{0, 1, 2};
    // Terminal's id, 10200, belongs to B and not to the named source, so nothing moves; nor does
    // an unknown item, id 0, which no item has, or an unknown category on either side.
    QTest::addRow("item of another category")
        << 101 << 10200 << 102 << 0 << a << b << QList<int>{0, 1, 2} << QList<int>{0, 1};
    QTest::addRow("unknown item") << 101 << 4711 << 102 << 0 << a << b << QList<int>{0, 1, 2}
                                  << QList<int>{0, 1};
    QTest::addRow("id 0") << 101 << 0 << 102 << 0 << a << b << QList<int>{0, 1, 2} << QList<int>{0, 1};
    QTest::addRow("unknown target") << 101 << 10101 << 999 << 0 << a << b << QList<int>{0, 1, 2}
                                    << QList<int>{0, 1};
    QTest::addRow("unknown source") << 999 << 10101 << 102 << 0 << a << b << QList<int>{0, 1, 2}
                                    << QList<int>{0, 1};
}

void TestCategoryItemModel::moveRunItemToCategory()
{
    QFETCH(int, sourceId);
    QFETCH(int, runItemId);
    QFETCH(int, targetId);
    QFETCH(int, targetPosition);
    QFETCH(QStringList, namesA);
    QFETCH(QStringList, namesB);
    QFETCH(QList<int>, positionsA);
    QFETCH(QList<int>, positionsB);

    Tree tree;
    tree.fill();
    Category *a = tree.category(0);
    Category *b = tree.category(1);
    // The store hears the target's positions first, then the moved item's new category, then the
    // source's positions, which closed the gap the item left.
    QStringList heard;
    connect(tree.model, &CategoryItemModel::runItemPositionChanged, this,
            [&](Category *category) { heard << QStringLiteral("positions %1").arg(category->id()); });
    connect(tree.model, &CategoryItemModel::runItemMoved, this, [&](RunItem *item) {
        heard << QStringLiteral("moved %1 to %2").arg(item->id()).arg(item->categoryId());
    });
    // A move between categories is never reported as a removal.
    QSignalSpy removed(tree.model, &CategoryItemModel::runItemRemoved);

    tree.model->moveRunItemToCategory(sourceId, runItemId, targetId, targetPosition);
    QCOMPARE(namesOf(a), namesA);
    QCOMPARE(namesOf(b), namesB);
    QCOMPARE(positionsOf(a), positionsA);
    QCOMPARE(positionsOf(b), positionsB);
    QCOMPARE(visibleNames(tree.grid(0)), namesA);
    QCOMPARE(visibleNames(tree.grid(1)), namesB);
    QCOMPARE(removed.count(), 0);
    // Three names left in A means nothing moved, and then nothing may be emitted either.
    if (namesA.count() == 3)
        QCOMPARE(heard, QStringList());
    else
        QCOMPARE(heard, QStringList({"positions 102", QStringLiteral("moved %1 to 102").arg(runItemId),
                                     "positions 101"}));
}

void TestCategoryItemModel::addRunItemToCategoryRefitsGrid()
{
    Tree tree;
    tree.model->setCategories({makeCategory(101, {"First"})});
    tree.view.expandAll();
    QVERIFY(tree.show());
    RunItemListWidget *grid = tree.grid(0);
    // Icons per row if each cell takes 36 px after 4 px of margin: a viewport 364 px wide gives
    // (364 - 4) / 36 = 10.
    const int perRow = (tree.view.viewport()->width() - 4) / 36;
    QVERIFY(perRow > 1);
    const auto add = [&](int position) {
        auto *item = new RunItem;
        item->setName(QStringLiteral("Item %1").arg(position));
        item->setPosition(position);
        tree.model->addRunItemToCategory(item, tree.category(0));
        return item;
    };
    // Together with "First", exactly one row full, which keeps the grid 40 px high.
    for (int position = 1; position < perRow; ++position)
        add(position);
    QCOMPARE(grid->height(), 40);
    QSignalSpy resized(grid, &RunItemListWidget::resized);

    // One item more than a row holds: the grid grows by a row at once, and the tree hears of it.
    RunItem *item = add(perRow);
    QCOMPARE(namesOf(tree.category(0)).last(), item->name());
    QCOMPARE(item->categoryId(), 101);
    // Two rows: each extra row adds 36 px to the 40 px of one row.
    QCOMPARE(grid->height(), 76);
    QCOMPARE(resized.count(), 1);
    // The tree's row follows the grid's new height after its next layout pass.
    QTRY_COMPARE(tree.view.visualRect(tree.grids->gridRowOf(grid)).height(), 76);

    Category stranger;
    RunItem orphan;
    // An unknown category, a null item and a null category are all ignored, so the count stays at
    // perRow + 1.
    tree.model->addRunItemToCategory(&orphan, &stranger);
    tree.model->addRunItemToCategory(nullptr, tree.category(0));
    tree.model->addRunItemToCategory(&orphan, nullptr);
    QCOMPARE(tree.category(0)->runItems().count(), perRow + 1);
}

void TestCategoryItemModel::filter_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("shown");
    // The wildcard pattern matches anywhere in the name and ignores case: * and ? also match a
    // slash, [..] is a set, [!..] a negated set and [[] a literal bracket, while an unclosed
    // bracket and regex characters stay literal.
    QTest::addRow("empty shows all") << "" << QStringList{"Notepad", "Paint", "a/b/c", "Calc[1]", "Über"};
    QTest::addRow("star") << "no*e" << QStringList{"Notepad"};
    QTest::addRow("case-insensitive") << "NOTE" << QStringList{"Notepad"};
    QTest::addRow("anywhere in the name") << "int" << QStringList{"Paint"};
    // "a*c" matches "a/b/c" through the slashes, and "Calc[1]" through "alc".
    QTest::addRow("star crosses a slash") << "a*c" << QStringList{"a/b/c", "Calc[1]"};
    QTest::addRow("question mark matches a slash") << "a?b" << QStringList{"a/b/c"};
    QTest::addRow("plain slash") << "b/c" << QStringList{"a/b/c"};
    QTest::addRow("set") << "[np]a" << QStringList{"Notepad", "Paint"};
    // Notepad has "o" before "tepad", so the negated set rejects it, and no other name contains
    // "tepad".
    QTest::addRow("negated set") << "[!o]tepad" << QStringList{};
    QTest::addRow("bracket set") << "c[[]1" << QStringList{"Calc[1]"};
    QTest::addRow("unclosed bracket is literal") << "calc[" << QStringList{"Calc[1]"};
    // Neither this nor the unclosed bracket may warn, since init turns any warning into a failure.
    QTest::addRow("reversed range is literal") << "[z-a]" << QStringList{};
    QTest::addRow("regex characters are literal") << "a.b" << QStringList{};
    QTest::addRow("non-ASCII, case-insensitive") << "üBER" << QStringList{"Über"};
    QTest::addRow("nothing") << "xyz" << QStringList{};
}

void TestCategoryItemModel::filter()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, shown);
    Tree tree;
    tree.model->setCategories(
        {makeCategory(101, {"Notepad", "Paint", "a/b/c"}), makeCategory(102, {"Calc[1]", "Über"})});

    // The grids are made only after the pattern is sent, so the pattern also reaches rows whose
    // grids did not exist yet.
    emit tree.model->filterChanged(pattern);
    QCOMPARE(visibleNames(tree.grid(0)) + visibleNames(tree.grid(1)), shown);
}

void TestCategoryItemModel::newCategoryStartsUnfiltered()
{
    Tree tree;
    tree.fill();
    emit tree.model->filterChanged("note");
    QCOMPARE(visibleNames(tree.grid(1)), QStringList());
    // An appended category shows all its items until the next pattern is sent.
    tree.model->appendCategory(makeCategory(104, {"Terminal", "Notes"}));
    QCOMPARE(visibleNames(tree.grid(3)), QStringList({"Terminal", "Notes"}));
    emit tree.model->filterChanged("note");
    QCOMPARE(visibleNames(tree.grid(3)), QStringList({"Notes"}));
}

void TestCategoryItemModel::dropsAsTheUserSeesThem_data()
{
    QTest::addColumn<int>("sourceRow");         // row of the dragged item in A (category row 0)
    QTest::addColumn<int>("targetCategoryRow"); // 0 = A, 1 = B
    QTest::addColumn<int>("targetItem");        // visible row dropped on, -1 = empty part of the grid
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("namesA");
    QTest::addColumn<QStringList>("namesB");
    // Positions of A after the drop; a {0, 1, 5} result keeps the gap the test puts at Mail, so
    // nothing was renumbered.
    QTest::addColumn<QList<int>>("positionsA");

    const QStringList a{"Notepad", "Paint", "Mail"};
    const QStringList b{"Terminal", "Clock"};
    QTest::addRow("on an earlier item")
        << 2 << 0 << 0 << false << "" << QStringList{"Mail", "Notepad", "Paint"} << b << QList<int>{0, 1, 2};
    QTest::addRow("on a later item") << 0 << 0 << 2 << false << "" << QStringList{"Paint", "Mail", "Notepad"}
                                     << b << QList<int>{0, 1, 2};
    // A drop onto the item itself, and a copy within its own category, change nothing.
    QTest::addRow("on the item itself") << 1 << 0 << 1 << false << "" << a << b << QList<int>{0, 1, 5};
    QTest::addRow("copy in its own category") << 0 << 0 << 2 << true << "" << a << b << QList<int>{0, 1, 5};
    QTest::addRow("on another category's item")
        << 1 << 1 << 1 << false << "" << QStringList{"Notepad", "Mail"}
        << QStringList{"Terminal", "Paint", "Clock"} << QList<int>{0, 1};
    // Dropped on another category's item, the item lands before it; dropped on an empty spot, it
    // goes to the end.
    QTest::addRow("on another category's empty spot")
        << 1 << 1 << -1 << false << "" << QStringList{"Notepad", "Mail"}
        << QStringList{"Terminal", "Clock", "Paint"} << QList<int>{0, 1};
    // A copy onto another category still moves the item: A loses Notepad.
    QTest::addRow("copy on another category")
        << 0 << 1 << 0 << true << "" << QStringList{"Paint", "Mail"}
        << QStringList{"Notepad", "Terminal", "Clock"} << QList<int>{0, 1};
    // With a filter, the item dropped on is named by the category's own row.
    QTest::addRow("on a filtered grid's item")
        << 1 << 1 << 0 << false << "c*" << QStringList{"Notepad", "Mail"}
        << QStringList{"Terminal", "Paint", "Clock"} << QList<int>{0, 1};
}

void TestCategoryItemModel::dropsAsTheUserSeesThem()
{
    QFETCH(int, sourceRow);
    QFETCH(int, targetCategoryRow);
    QFETCH(int, targetItem);
    QFETCH(bool, copy);
    QFETCH(QString, pattern);
    QFETCH(QStringList, namesA);
    QFETCH(QStringList, namesB);
    QFETCH(QList<int>, positionsA);

    Tree tree;
    tree.fill();
    // A gap that a reorder of A closes, or an item leaving from before it.
    tree.category(0)->runItemAt(2)->setPosition(5);
    QVERIFY(tree.show());
    RunItemListWidget *source = tree.grid(0);
    RunItemListWidget *target = tree.grid(targetCategoryRow);
    // The drag data is taken before the filter changes, as when the user picks the item up first.
    std::unique_ptr<QMimeData> mime(source->model()->mimeData({source->model()->index(sourceRow, 0)}));
    // The filter is typed while the drag is under way; it hides Terminal, the first item of B.
    emit tree.model->filterChanged(pattern);
    // Waits until the filtered grids have resized and moved to their rows.
    QTRY_VERIFY(gridsInPlace(&tree.view));

    // For an empty spot, 5 px inside the grid's bottom-right corner, which the next line confirms
    // holds no item.
    const QPoint position = targetItem < 0
                                ? QPoint(target->width() - 5, target->height() - 5)
                                : target->visualRect(target->model()->index(targetItem, 0)).center();
    QVERIFY(targetItem >= 0 || !target->indexAt(position).isValid());
    QVERIFY(dropOn(target->viewport(), position, mime.get(), copy ? Qt::CopyAction : Qt::MoveAction));

    QCOMPARE(namesOf(tree.category(0)), namesA);
    QCOMPARE(namesOf(tree.category(1)), namesB);
    QCOMPARE(positionsOf(tree.category(0)), positionsA);
    // A category that received an item renumbers its positions from 0.
    if (namesB.count() == 3)
        QCOMPARE(positionsOf(tree.category(1)), QList<int>({0, 1, 2}));
    // With the filter cleared, the source grid shows A's full order.
    emit tree.model->filterChanged("");
    QCOMPARE(visibleNames(source), namesA);
}

void TestCategoryItemModel::gridWiring()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Tree tree;
    tree.fill();
    QVERIFY(tree.show());
    RunItemListWidget *grid = tree.grid(0);
    auto *proxy = static_cast<QSortFilterProxyModel *>(grid->model());
    Category *a = tree.category(0);
    // A real file, so the third item points at something that exists and could be opened.
    const QString document = dir.filePath("Mail.txt");
    QFile file(document);
    QVERIFY(file.open(QIODevice::WriteOnly));
    a->runItemAt(2)->setFilePath(document);
    emit tree.model->filterChanged("mail");

    // 1: activating the one visible icon asks for the third item to be started; nothing starts here.
    QSignalSpy activated(tree.model, &CategoryItemModel::runItemActivated);
    UrlCatcher catcher;
    // Any attempt to open the file through QDesktopServices would land in the catcher.
    QDesktopServices::setUrlHandler("file", &catcher, "openUrl");
    {
        const NoDesktopOpener noOpener;
        // Row 0 of the proxy is the only visible item, Mail, which the model maps back to A's
        // third item.
        emit grid->activated(proxy->index(0, 0));
    }
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).value<RunItem *>(), a->runItemAt(2));
    QCOMPARE(catcher.urls, QList<QUrl>());

    // 2, 3, 5: Delete removes that item; the controller hears of it and takes it over through the
    // category model.
    QSignalSpy removed(tree.model, &CategoryItemModel::runItemRemoved);
    std::unique_ptr<RunItem> taken;
    // The handler takes the removed item, and taken deletes it at the end of the test.
    tree.model->setRunItemRemovalHandler([&](std::unique_ptr<RunItem> item) { taken = std::move(item); });
    grid->selectionModel()->select(proxy->index(0, 0), QItemSelectionModel::ClearAndSelect);
    RunItem *mail = a->runItemAt(2);
    // Delete acts on the grid's current selection.
    QTest::keyRelease(grid, Qt::Key_Delete);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).value<RunItem *>(), mail);
    QCOMPARE(taken.get(), mail);
    QCOMPARE(namesOf(a), QStringList({"Notepad", "Paint"}));

    // 8: a reorder of A reaches the store's slot through the category model.
    emit tree.model->filterChanged("");
    QSignalSpy positions(tree.model, &CategoryItemModel::runItemPositionChanged);
    std::unique_ptr<QMimeData> mime(proxy->mimeData({proxy->index(0, 0)}));
    // Notepad dropped directly on the proxy onto Paint takes Paint's place, and A reports one
    // position change.
    QVERIFY(proxy->dropMimeData(mime.get(), Qt::MoveAction, -1, -1, proxy->index(1, 0)));
    QCOMPARE(namesOf(a), QStringList({"Paint", "Notepad"}));
    QCOMPARE(positions.count(), 1);
    QCOMPARE(positions.at(0).at(0).value<Category *>(), a);
}

void TestCategoryItemModel::storeKeepsWhatTheDropsDid()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString startDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    // The guard restores the current folder on every exit, including a failing QVERIFY.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(startDir); });

    // A catalogue on disk: A holds Notepad, Paint, Mail; B holds Terminal, Clock.
    auto store = std::make_unique<DataManager>();
    // addCategory returns a category the test owns, held by a unique_ptr.
    const std::unique_ptr<Category> a(store->addCategory(0, "A"));
    const std::unique_ptr<Category> b(store->addCategory(1, "B"));
    QVERIFY(a && b);
    const QList<std::pair<Category *, QStringList>> content{{a.get(), {"Notepad", "Paint", "Mail"}},
                                                            {b.get(), {"Terminal", "Clock"}}};
    for (const auto &[category, names] : content) {
        for (int position = 0; position < names.count(); ++position) {
            RunItem item;
            item.setCategoryId(category->id());
            item.setPosition(position);
            item.setName(names.at(position));
            item.setFilePath("/usr/bin/true");
            QVERIFY(store->addRunItem(&item));
        }
    }

    {
        Tree tree;
        // The same connections a controller would make, so every move reaches the store.
        connect(tree.model, &CategoryItemModel::runItemPositionChanged, store.get(),
                &DataManager::updateItemPositions);
        connect(tree.model, &CategoryItemModel::runItemMoved, store.get(),
                &DataManager::updateRunItemCategory);
        // The loaded categories pass to the model, which deletes them with itself.
        tree.model->setCategories(store->loadCategories());
        tree.view.expandAll();
        QVERIFY(tree.show());
        RunItemListWidget *gridA = tree.grid(0);
        RunItemListWidget *gridB = tree.grid(1);

        // Paint onto Terminal: it leaves A and lands before Terminal in B.
        std::unique_ptr<QMimeData> paint(gridA->model()->mimeData({gridA->model()->index(1, 0)}));
        QVERIFY(dropOn(gridB->viewport(), gridB->visualRect(gridB->model()->index(0, 0)).center(),
                       paint.get(), Qt::MoveAction));
        // Clock onto Paint, inside B: it takes Paint's place.
        QTRY_VERIFY(gridsInPlace(&tree.view));
        // B is now Paint, Terminal, Clock; Clock at row 2 dropped on Paint at row 0 gives Clock,
        // Paint, Terminal.
        std::unique_ptr<QMimeData> clock(gridB->model()->mimeData({gridB->model()->index(2, 0)}));
        QVERIFY(dropOn(gridB->viewport(), gridB->visualRect(gridB->model()->index(0, 0)).center(),
                       clock.get(), Qt::MoveAction));
        QCOMPARE(visibleNames(gridA), QStringList({"Notepad", "Mail"}));
        QCOMPARE(visibleNames(gridB), QStringList({"Clock", "Paint", "Terminal"}));
    }

    // What the next start reads back.
    store.reset();
    store = std::make_unique<DataManager>();
    const QList<Category *> loaded = store->loadCategories();
    const auto cleanup = qScopeGuard([&] { qDeleteAll(loaded); });
    QCOMPARE(loaded.count(), 2);
    QCOMPARE(namesOf(loaded.at(0)), QStringList({"Notepad", "Mail"}));
    QCOMPARE(positionsOf(loaded.at(0)), QList<int>({0, 1}));
    QCOMPARE(namesOf(loaded.at(1)), QStringList({"Clock", "Paint", "Terminal"}));
    QCOMPARE(positionsOf(loaded.at(1)), QList<int>({0, 1, 2}));
    // Paint, which came from A, now carries B's id as well.
    for (const RunItem *item : loaded.at(1)->runItems())
        QCOMPARE(item->categoryId(), b->id());
}

void TestCategoryItemModel::moveCategory_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // The row the category ends at; a row past the end moves it to the last row.
    QTest::addColumn<QList<int>>("order"); // ids, top to bottom
    QTest::addRow("first to last") << 0 << 2 << QList<int>{102, 103, 101};
    QTest::addRow("last to first") << 2 << 0 << QList<int>{103, 101, 102};
    QTest::addRow("down one") << 0 << 1 << QList<int>{102, 101, 103};
    QTest::addRow("up one") << 2 << 1 << QList<int>{101, 103, 102};
    QTest::addRow("past the end is last") << 1 << 7 << QList<int>{101, 103, 102};
    QTest::addRow("to its own row") << 1 << 1 << QList<int>{101, 102, 103};
}

// The grids, the open and closed rows and the positions follow their categories.
void TestCategoryItemModel::moveCategory()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, order);

    Tree tree;
    tree.fill();
    // B starts closed, to show that the closed state follows B wherever it moves.
    tree.view.collapse(tree.model->index(1, 0)); // B is closed
    QVERIFY(tree.show());
    QHash<int, RunItemListWidget *> grids;
    for (int row = 0; row < 3; ++row)
        grids.insert(tree.category(row)->id(), tree.grid(row));
    // A move must not appear as a removal and re-insertion.
    QSignalSpy removed(tree.model, &QAbstractItemModel::rowsRemoved);

    tree.model->moveCategory(tree.category(from), to);

    QList<int> ids;
    for (int row = 0; row < 3; ++row) {
        Category *category = tree.category(row);
        ids << category->id();
        // Positions are renumbered to match the new rows.
        QCOMPARE(category->position(), row);
        const QModelIndex header = tree.model->index(row, 0);
        QCOMPARE(header.data(Qt::UserRole).toInt(), category->id());
        QCOMPARE(tree.view.isExpanded(header), category->id() != 102);
        const QModelIndex gridRow = tree.model->index(0, 0, header);
        QCOMPARE(tree.grids->existingGridAt(row), grids.value(category->id()));
        QCOMPARE(tree.view.indexWidget(gridRow), grids.value(category->id()));
        QCOMPARE(tree.grids->gridRowOf(grids.value(category->id())), gridRow);
        QCOMPARE(visibleNames(tree.grid(row)), namesOf(category));
        // A closed row's grid has no place in the view, so only open rows are compared.
        if (tree.view.isExpanded(header))
            QTRY_COMPARE(tree.grid(row)->geometry(), tree.view.visualRect(gridRow));
    }
    QCOMPARE(ids, order);
    QCOMPARE(removed.count(), 0);
    // Nothing of the move is lost on the way to the grids: a filter still reaches every one.
    emit tree.model->filterChanged("a");
    QCOMPARE(visibleNames(grids.value(101)), QStringList({"Notepad", "Paint", "Mail"}));
    QCOMPARE(visibleNames(grids.value(103)), QStringList({"Calculator"}));
}

void TestCategoryItemModel::takeAndInsertCategory()
{
    Tree tree;
    tree.fill();
    QVERIFY(tree.show());
    Category *b = tree.category(1);
    int categoryRemoved = 0;
    tree.model->setCategoryRemovalHandler([&](std::unique_ptr<Category>) { ++categoryRemoved; });
    QSignalSpy runItemRemoved(tree.model, &CategoryItemModel::runItemRemoved);

    // Taking succeeds once; afterwards the category is no longer in the model, so a second take
    // fails.
    QVERIFY(tree.model->takeCategory(b));
    QVERIFY(!tree.model->takeCategory(b));
    // Neither removal signal nor handler is used, because the caller now holds B with its items.
    QCOMPARE(categoryRemoved, 0);
    QCOMPARE(runItemRemoved.count(), 0);
    QCOMPARE(tree.model->rowCount(), 2);
    QCOMPARE(tree.category(1)->position(), 1); // C closed the gap
    QCOMPARE(namesOf(b), QStringList({"Terminal", "Clock"}));
    // Moving items of a category that is out does nothing.
    QVERIFY(!tree.model->relocateRunItem(b->runItemAt(0), tree.category(0), 0));
    QCOMPARE(namesOf(tree.category(0)), QStringList({"Notepad", "Paint", "Mail"}));

    // Back at the top, with a grid of its own.
    tree.model->insertCategory(b, 0);
    QCOMPARE(tree.model->rowCount(), 3);
    QCOMPARE(tree.category(0), b);
    QList<int> positions;
    for (const Category *category : tree.model->categories())
        positions << category->position();
    QCOMPARE(positions, QList<int>({0, 1, 2}));
    tree.view.expandAll();
    const QModelIndex gridRow = tree.model->index(0, 0, tree.model->index(0, 0));
    // The inserted row got a grid of its own, showing category 102.
    QCOMPARE(tree.view.indexWidget(gridRow), tree.grid(0));
    QCOMPARE(tree.grid(0)->property("categoryId"), QVariant(102));
    QCOMPARE(visibleNames(tree.grid(0)), QStringList({"Terminal", "Clock"}));
    QCOMPARE(visibleNames(tree.grid(1)), QStringList({"Notepad", "Paint", "Mail"}));
}

// With requests on, the drops only ask; relocateRunItem then moves as the drop would have.
void TestCategoryItemModel::movesRequested()
{
    Tree tree;
    tree.fill();
    QVERIFY(tree.show());
    // With requests on, drops only emit runItemMoveRequested and leave the store unchanged.
    tree.model->setMovesRequested(true);
    Category *a = tree.category(0);
    Category *b = tree.category(1);
    QSignalSpy requested(tree.model, &CategoryItemModel::runItemMoveRequested);
    QStringList heard;
    connect(tree.model, &CategoryItemModel::runItemPositionChanged, this,
            [&](Category *category) { heard << QStringLiteral("positions %1").arg(category->id()); });
    connect(tree.model, &CategoryItemModel::runItemMoved, this,
            [&](RunItem *item) { heard << QStringLiteral("moved %1").arg(item->id()); });

    // Notepad onto Mail inside A, then Paint onto Clock in B.
    RunItemListWidget *gridA = tree.grid(0);
    RunItemListWidget *gridB = tree.grid(1);
    std::unique_ptr<QMimeData> notepad(gridA->model()->mimeData({gridA->model()->index(0, 0)}));
    QVERIFY(dropOn(gridA->viewport(), gridA->visualRect(gridA->model()->index(2, 0)).center(), notepad.get(),
                   Qt::MoveAction));
    std::unique_ptr<QMimeData> paint(gridA->model()->mimeData({gridA->model()->index(1, 0)}));
    QVERIFY(dropOn(gridB->viewport(), gridB->visualRect(gridB->model()->index(1, 0)).center(), paint.get(),
                   Qt::MoveAction));
    QCOMPARE(requested.count(), 2);
    // Each request is the item, the target category and the target row: Notepad onto Mail gives
    // row 2 in A, and Paint onto Clock gives row 1 in B.
    QCOMPARE(requested.at(0),
             (QList<QVariant>{QVariant::fromValue(a->runItemAt(0)), QVariant::fromValue(a), 2}));
    QCOMPARE(requested.at(1),
             (QList<QVariant>{QVariant::fromValue(a->runItemAt(1)), QVariant::fromValue(b), 1}));
    QCOMPARE(namesOf(a), QStringList({"Notepad", "Paint", "Mail"}));
    // While only requested, no store signal has been emitted.
    QCOMPARE(heard, QStringList());

    // The requests are applied in order: Notepad to A row 2 gives Paint, Mail, Notepad; then Paint
    // to B row 1 leaves A as Mail, Notepad.
    for (const QList<QVariant> &request : std::as_const(requested)) {
        QVERIFY(tree.model->relocateRunItem(request.at(0).value<RunItem *>(),
                                            request.at(1).value<Category *>(), request.at(2).toInt()));
    }
    QCOMPARE(namesOf(a), QStringList({"Mail", "Notepad"}));
    QCOMPARE(namesOf(b), QStringList({"Terminal", "Paint", "Clock"}));
    QCOMPARE(positionsOf(a), QList<int>({0, 1}));
    QCOMPARE(positionsOf(b), QList<int>({0, 1, 2}));
    // The reorder of A reports A once; the move between categories reports the target, then the
    // moved item, then the source.
    QCOMPARE(heard, QStringList({"positions 101", "positions 102", "moved 10101", "positions 101"}));
    QCOMPARE(visibleNames(gridA), QStringList({"Mail", "Notepad"}));
    QCOMPARE(visibleNames(gridB), QStringList({"Terminal", "Paint", "Clock"}));
    // The model finds the category that now holds Paint.
    QCOMPARE(tree.model->categoryOfRunItem(b->runItemAt(1)), b);
}

QTEST_MAIN(TestCategoryItemModel)
#include "tst_categoryitemmodel.moc"
