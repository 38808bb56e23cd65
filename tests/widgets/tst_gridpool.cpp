// SPDX-License-Identifier: GPL-3.0-or-later
// The grid pool of a real category tree: grids exist for the rows the tree shows, go when far out of
// sight (unless they hold the focus), carry their wiring, and a row's items come back in a new grid.
#include "../support/CategoryTree.h"
#include "models/RunItemListModel.h"
#include "models/WildcardFilterProxyModel.h"
#include "widgets/GridPool.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

constexpr int Categories = 40;
constexpr int ItemsEach = 12;

// Categories 1..40, each with "Item c-0" .. "Item c-11".
QList<Category *> makeCatalogue()
{
    QList<Category *> categories;
    for (int c = 1; c <= Categories; ++c) {
        QStringList names;
        for (int i = 0; i < ItemsEach; ++i)
            names << QStringLiteral("Item %1-%2").arg(c).arg(i);
        categories << makeCategory(c, QStringLiteral("Category %1").arg(c), names);
    }
    return categories;
}

QStringList shownNames(const RunItemListWidget *grid)
{
    QStringList names;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        names << grid->model()->index(row, 0).data().toString();
    return names;
}

// A tall catalogue in a small window, below a field that can take the focus.
struct Window
{
    Window() : tree(new IconBoxTreeWidget), field(new QLineEdit)
    {
        auto *layout = new QVBoxLayout(&widget);
        layout->addWidget(field);
        layout->addWidget(tree);
        widget.resize(300, 300);
        fixture = std::make_unique<CategoryTree>(tree, makeCatalogue());
    }
    ~Window() { fixture->tester.reset(); }
    Q_DISABLE_COPY_MOVE(Window)

    GridPool *grids() const { return tree->grids(); }
    int gridCount() const
    {
        int count = 0;
        for (int row = 0; row < Categories; ++row)
            count += grids()->existingGridAt(row) ? 1 : 0;
        return count;
    }
    void scrollTo(int value) { tree->verticalScrollBar()->setValue(value); }

    QWidget widget;
    IconBoxTreeWidget *tree;
    QLineEdit *field;
    std::unique_ptr<CategoryTree> fixture;
};

} // namespace

class TestGridPool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void gridsForShownRowsOnly();
    void farGridsGoTheFocusedOneStays();
    void itemsComeBackInANewGrid();
    void gridsAreWired();
    void namesReachEveryGrid();
    void gridGoesWithItsRow();
    void withoutView();
};

void TestGridPool::initTestCase()
{
    qRegisterMetaType<RunItem *>();
}

void TestGridPool::gridsForShownRowsOnly()
{
    Window window;
    QCOMPARE(window.gridCount(), 0);
    QVERIFY(CategoryTree::show(&window.widget));
    const QRect area = window.tree->viewport()->rect();
    for (int row = 0; row < Categories; ++row) {
        const QRect cell = window.tree->visualRect(window.fixture->gridIndex(row));
        RunItemListWidget *grid = window.grids()->existingGridAt(row);
        if (cell.intersects(area)) {
            // Every row in sight has its grid, in its place, over the row's own items.
            QVERIFY2(grid, qPrintable(QString::number(row)));
            QCOMPARE(window.tree->indexWidget(window.fixture->gridIndex(row)), grid);
            QCOMPARE(window.grids()->gridRowOf(grid), window.fixture->gridIndex(row));
            QCOMPARE(grid->property("categoryId"), QVariant(row + 1));
            auto *proxy = qobject_cast<WildcardFilterProxyModel *>(grid->model());
            QVERIFY(proxy);
            QCOMPARE(proxy->sourceModel(), window.fixture->model->runItemModelAt(row));
            QCOMPARE(grid->model()->rowCount(), ItemsEach);
        } else if (cell.top() > area.bottom() + 3 * area.height()) {
            QVERIFY2(!grid, qPrintable(QString::number(row)));
        }
    }
    QVERIFY2(window.gridCount() < Categories / 2, qPrintable(QString::number(window.gridCount())));
}

void TestGridPool::farGridsGoTheFocusedOneStays()
{
    Window window;
    QVERIFY(CategoryTree::show(&window.widget));
    window.widget.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window.widget));
    QPointer<RunItemListWidget> focused = window.grids()->existingGridAt(0);
    QPointer<RunItemListWidget> other = window.grids()->existingGridAt(1);
    QVERIFY(focused && other);
    focused->setFocus();
    QTRY_VERIFY(focused->hasFocus());

    window.scrollTo(window.tree->verticalScrollBar()->maximum());
    QVERIFY(window.grids()->existingGridAt(Categories - 1));
    QCOMPARE(window.grids()->existingGridAt(0), focused.data());
    QCOMPARE(window.grids()->existingGridAt(1), nullptr);
    QTRY_VERIFY(!other);
    QVERIFY(focused);

    // Once the focus is elsewhere, the next look at the view gives that grid back too.
    window.field->setFocus();
    QTRY_VERIFY(window.field->hasFocus());
    window.scrollTo(window.tree->verticalScrollBar()->maximum() - 1);
    QCOMPARE(window.grids()->existingGridAt(0), nullptr);
    QTRY_VERIFY(!focused);
}

void TestGridPool::itemsComeBackInANewGrid()
{
    Window window;
    QVERIFY(CategoryTree::show(&window.widget));
    CategoryItemModel *model = window.fixture->model;
    QPointer<RunItemListWidget> first = window.grids()->existingGridAt(0);
    QVERIFY(first);
    QPointer<RunItemListModel> runItems = model->runItemModelAt(0);

    // Scrolled far away, the grid goes; its row keeps its run-item model and its items.
    window.scrollTo(window.tree->verticalScrollBar()->maximum());
    QTRY_VERIFY(!first);
    QVERIFY(runItems);
    QCOMPARE(runItems->rowCount(), ItemsEach);

    // Changes while there is no grid: a filter, and an item that matches it.
    emit model->filterChanged(QStringLiteral("item 1-1*"));
    auto *item = new RunItem;
    item->setName(QStringLiteral("Item 1-100"));
    model->addRunItemToCategory(item, model->categories().first());
    QCOMPARE(window.grids()->visibleItemCount(0), 4);

    window.scrollTo(0);
    RunItemListWidget *again = window.grids()->existingGridAt(0);
    QVERIFY(again);
    QCOMPARE(static_cast<QSortFilterProxyModel *>(again->model())->sourceModel(), runItems.data());
    QCOMPARE(shownNames(again), QStringList({"Item 1-1", "Item 1-10", "Item 1-11", "Item 1-100"}));
    QCOMPARE(window.grids()->visibleItemCount(0), 4);
    QTRY_COMPARE(again->geometry(), window.tree->visualRect(window.fixture->gridIndex(0)));
}

void TestGridPool::gridsAreWired()
{
    IconBoxTreeWidget tree;
    CategoryTree fixture(&tree);
    QVERIFY(CategoryTree::show(&tree));
    RunItemListWidget *grid = fixture.grid(0);
    Category *tools = fixture.model->categories().first();

    // Activation asks the model for a start of the item behind the visible row.
    emit fixture.model->filterChanged(QStringLiteral("ma"));
    QCOMPARE(shownNames(grid), QStringList({"Mail"}));
    QSignalSpy activated(fixture.model, &CategoryItemModel::runItemActivated);
    emit grid->activated(grid->model()->index(0, 0));
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).value<RunItem *>(), tools->runItemAt(2));

    // Right-clicks reach the tree's request with the item's row in its category.
    QSignalSpy rightClicked(&tree, &IconBoxTreeWidget::rightClickedRunItem);
    emit grid->rightClicked(grid->model()->index(0, 0), grid);
    QCOMPARE(rightClicked.count(), 1);
    QCOMPARE(rightClicked.at(0), (QList<QVariant>{101, 2}));

    // The Delete key takes the selected item out through the model.
    QSignalSpy removed(fixture.model, &CategoryItemModel::runItemRemoved);
    std::unique_ptr<RunItem> taken;
    fixture.model->setRunItemRemovalHandler([&](std::unique_ptr<RunItem> item) { taken = std::move(item); });
    grid->selectionModel()->select(grid->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    RunItem *mail = tools->runItemAt(2);
    QTest::keyRelease(grid, Qt::Key_Delete);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).value<RunItem *>(), mail);
    QCOMPARE(taken.get(), mail);
    QCOMPARE(tools->runItems().count(), 2);

    // Items that come make the grid grow at once.
    emit fixture.model->filterChanged(QString());
    const int perLine = (tree.viewport()->width() - 4) / 36;
    for (int i = 0; i < perLine; ++i) {
        auto *item = new RunItem;
        item->setName(QStringLiteral("New %1").arg(i));
        fixture.model->addRunItemToCategory(item, tools);
    }
    QCOMPARE(grid->height(), RunItemListWidget::heightFor(2 + perLine, tree.viewport()->width()));
}

void TestGridPool::namesReachEveryGrid()
{
    IconBoxTreeWidget tree;
    CategoryTree fixture(&tree);
    QVERIFY(CategoryTree::show(&tree));
    QSignalSpy changed(tree.grids(), &GridPool::namesShownChanged);
    RunItemListWidget *shown = fixture.grid(0);
    tree.setNamesShown(true);
    QCOMPARE(changed.count(), 1);
    QVERIFY(tree.grids()->namesShown());
    QVERIFY(shown->namesShown());
    QVERIFY(shown->gridSize().height() > 36);
    // A grid made later shows them as well, and a second call changes nothing.
    fixture.model->appendCategory(makeCategory(104, "Later", {"One"}));
    QVERIFY(fixture.grid(3)->namesShown());
    tree.setNamesShown(true);
    QCOMPARE(changed.count(), 1);
    tree.setNamesShown(false);
    QVERIFY(!shown->namesShown() && !fixture.grid(3)->namesShown());
    QCOMPARE(shown->gridSize(), QSize(36, 36));
}

void TestGridPool::gridGoesWithItsRow()
{
    IconBoxTreeWidget tree;
    CategoryTree fixture(&tree);
    QVERIFY(CategoryTree::show(&tree));
    QPointer<RunItemListWidget> tools = fixture.grid(0);
    QPointer<RunItemListWidget> documents = fixture.grid(1);
    QPointer<RunItemListModel> toolItems = fixture.model->runItemModelAt(0);

    fixture.model->deleteCategoryByIndex(fixture.categoryIndex(0));
    QVERIFY(!tree.grids()->gridRowOf(tools).isValid());
    // The rows below keep their grids, which now name their new rows.
    QCOMPARE(tree.grids()->existingGridAt(0), documents.data());
    QCOMPARE(tree.grids()->gridRowOf(documents), fixture.gridIndex(0));
    QCOMPARE(documents->property("categoryId"), QVariant(102));
    QTRY_VERIFY(!tools);
    QTRY_VERIFY(!toolItems);
    QVERIFY(documents);
    QCOMPARE(shownNames(documents), QStringList({"Report"}));
}

void TestGridPool::withoutView()
{
    GridPool empty(nullptr);
    QCOMPARE(empty.gridAt(0), nullptr);
    QCOMPARE(empty.visibleItemCount(0), -1);

    CategoryItemModel model;
    model.setCategories({makeCategory(101, "Tools", {"Notepad", "Paint"})});
    QPointer<RunItemListWidget> grid;
    {
        GridPool pool(nullptr);
        pool.setModel(&model);
        QCOMPARE(pool.existingGridAt(0), nullptr);
        QCOMPARE(pool.visibleItemCount(0), 2);
        grid = pool.gridAt(0);
        QVERIFY(grid);
        QCOMPARE(grid->parentWidget(), nullptr);
        QCOMPARE(pool.gridForEditor(0), grid.data());
        QCOMPARE(pool.gridAt(1), nullptr);
        QCOMPARE(pool.gridAt(-1), nullptr);
    }
    // Nobody took the grid in: it went with its pool.
    QVERIFY(!grid);
}

QTEST_MAIN(TestGridPool)
#include "tst_gridpool.moc"
