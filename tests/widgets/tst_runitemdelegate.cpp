// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/CategoryItemModel.h"
#include "models/RunItemListModel.h"
#include "store/Category.h"
#include "store/RunItem.h"
#include "widgets/GridCell.h"
#include "widgets/GridPool.h"
#include "widgets/RunItemDelegate.h"
#include "widgets/RunItemListWidget.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QtTest>
#include <memory>

namespace {

// Returns a new Category with only its id set and no run items, for the tests to hand to a
// CategoryItemModel.
Category *makeCategory(int id)
{
    auto *category = new Category;
    category->setId(id);
    return category;
}

// Counts every live RunItemListWidget in the application, so a test can tell whether a call made a
// new grid. Grids left over from earlier steps count too, so tests compare against a count taken
// beforehand.
int gridCount()
{
    int count = 0;
    for (QWidget *widget : QApplication::allWidgets())
        count += qobject_cast<RunItemListWidget *>(widget) ? 1 : 0;
    return count;
}

} // namespace

class TestRunItemDelegate : public QObject
{
    Q_OBJECT

private slots:
    void handsOutTheExistingGrid();
    void measuresRowsWithoutGrids_data();
    void measuresRowsWithoutGrids();
    void releasedGridGoesBackToThePool();
    void relaysResizesAsSizeHintChanges();
    void gridEventsAreNotEditing_data();
    void gridEventsAreNotEditing();
};

// The pool makes a grid lazily, and createEditor only re-parents that grid. It never builds one of
// its own.
void TestRunItemDelegate::handsOutTheExistingGrid()
{
    QWidget viewport;
    CategoryItemModel model;
    model.setCategories({makeCategory(1), makeCategory(2), makeCategory(3)});
    GridPool pool(nullptr);
    pool.setModel(&model);
    RunItemDelegate delegate(&pool, nullptr);
    // Grids are made when first asked for; the delegate hands out the pool's and makes none itself.
    QCOMPARE(gridCount(), 0);
    // Asking the pool for category row 2 makes its grid now. The count taken after it is the
    // baseline that the editor calls must leave unchanged.
    QWidget *held = pool.gridAt(2);
    QVERIFY(held);
    const int grids = gridCount();

    // The grid row is the single child of a category row. Here it is the child of category row 2,
    // which the delegate maps to the pool's grid for row 2.
    const QModelIndex gridRow = model.index(0, 0, model.index(2, 0));
    // The held grid is re-parented into the viewport rather than copied, so the same pointer comes
    // back and the grid count stays put.
    QWidget *editor = delegate.createEditor(&viewport, QStyleOptionViewItem(), gridRow);
    QCOMPARE(editor, held);
    QCOMPARE(editor->parentWidget(), &viewport);
    QCOMPARE(gridCount(), grids);

    // A top-level category row and an invalid index have no grid row, so both get no editor and
    // make no grid.
    QCOMPARE(delegate.createEditor(&viewport, QStyleOptionViewItem(), model.index(1, 0)), nullptr);
    QCOMPARE(delegate.createEditor(&viewport, QStyleOptionViewItem(), QModelIndex()), nullptr);
    QCOMPARE(gridCount(), grids);
    // Row 1's grid was only reached through the pool, never through createEditor, so nothing gave
    // it a parent.
    QCOMPARE(pool.gridAt(1)->parentWidget(), nullptr);
}

// The height is the number of lines times 36, plus 4. For example, 10 items at 8 a line take two
// lines: 2 * 36 + 4 = 76. Twenty visible items take three lines: 3 * 36 + 4 = 112.
void TestRunItemDelegate::measuresRowsWithoutGrids_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("names");
    // A viewport 300 wide holds 8 icons a line: (300 - 4) / 36.
    QTest::addRow("empty") << 0 << QString() << 40 << false;
    QTest::addRow("one line") << 8 << QString() << 40 << false;
    QTest::addRow("two lines") << 10 << QString() << 76 << false;
    QTest::addRow("filtered to one line") << 10 << QStringLiteral("item 1*") << 40 << false;
    QTest::addRow("filtered to none") << 20 << QStringLiteral("zzz") << 40 << false;
    QTest::addRow("three lines") << 20 << QStringLiteral("item") << 112 << false;
    // With names the cells come from the font; the height counts them as the grid does (-1 below).
    QTest::addRow("names") << 10 << QString() << -1 << true;
    QTest::addRow("names, filtered") << 20 << QStringLiteral("item 1*") << -1 << true;
}

void TestRunItemDelegate::measuresRowsWithoutGrids()
{
    QFETCH(int, items);
    QFETCH(QString, pattern);
    QFETCH(int, height);
    QFETCH(bool, names);
    QTreeView view;
    // The frame is added on both sides so that the viewport comes out exactly 300 wide, which the
    // check below relies on.
    view.resize(300 + view.frameWidth() * 2, 300);
    // A vertical scroll bar would take width from the viewport and change how many icons fit on a
    // line.
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *model = new CategoryItemModel(&view);
    auto *pool = new GridPool(&view, &view);
    auto *category = makeCategory(1);
    for (int i = 0; i < items; ++i) {
        auto *item = new RunItem;
        item->setName(QStringLiteral("Item %1").arg(i));
        category->addRunItem(item);
    }
    model->setCategories({category});
    pool->setModel(model);
    pool->setNamesShown(names);
    view.setModel(model);
    auto *delegate = new RunItemDelegate(pool, &view);
    view.setItemDelegate(delegate);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.viewport()->width(), 300);
    // The pattern goes out through the model's own signal. After that, visibleItemCount and the
    // size hint see the filtered items.
    emit model->filterChanged(pattern);

    const QModelIndex gridRow = model->index(0, 0, model->index(0, 0));
    QStyleOptionViewItem option;
    option.widget = &view;
    // No grid exists yet, so the size hint below must be worked out from the model alone.
    QCOMPARE(pool->existingGridAt(0), nullptr);
    // Rows with names replace the -1 from the data with a height computed from the viewport font's
    // cell. The check confirms that this height is greater than the icon-only one.
    if (names) {
        const QSize cell = GridCell::withNames(view.viewport()->fontMetrics());
        height = RunItemListWidget::heightFor(model->visibleItemCount(0), 300, cell);
        QVERIFY(height > RunItemListWidget::heightFor(model->visibleItemCount(0), 300));
    }
    QCOMPARE(delegate->sizeHint(option, gridRow), QSize(300, height));
    // Switching names on or off tells the tree that the row's height changes.
    QSignalSpy relayed(delegate, &QAbstractItemDelegate::sizeHintChanged);
    pool->setNamesShown(!names);
    // QTRY allows the relay to come late. A count of exactly 1 also proves it was not sent twice.
    QTRY_COMPARE(relayed.count(), 1); // right away, or at the end of a pass that already relayed
    QVERIFY(delegate->sizeHint(option, gridRow).height() != height);
    pool->setNamesShown(names);
    QCOMPARE(delegate->sizeHint(option, gridRow), QSize(300, height));
    // The grid, once made, asks for the same height.
    auto *grid = qobject_cast<RunItemListWidget *>(delegate->createEditor(view.viewport(), option, gridRow));
    QVERIFY(grid);
    QCOMPARE(grid->namesShown(), names);
    QCOMPARE(grid->sizeHint(), QSize(300, height));
    QCOMPARE(delegate->sizeHint(option, gridRow), QSize(300, height));
}

void TestRunItemDelegate::releasedGridGoesBackToThePool()
{
    QTreeView view;
    auto *model = new CategoryItemModel(&view);
    auto *pool = new GridPool(&view, &view);
    model->setCategories({makeCategory(1), makeCategory(2)});
    view.setModel(model);
    pool->setModel(model);
    view.setItemDelegate(new RunItemDelegate(pool, &view));
    // Expanding the categories lets the view place editors on their child grid rows.
    view.expandAll();
    const QModelIndex gridRow = model->index(0, 0, model->index(1, 0));
    // The view asks the delegate for the editor, and the pool makes the grid for category row 1 at
    // that point.
    view.openPersistentEditor(gridRow);
    QPointer<RunItemListWidget> grid = pool->existingGridAt(1);
    QVERIFY(grid);
    QCOMPARE(view.indexWidget(gridRow), grid.data());
    // The grid views its category's run-item model through a sort-filter proxy. QPointer lets the
    // test see whether either object is deleted.
    QPointer<QAbstractItemModel> runItems =
        static_cast<QSortFilterProxyModel *>(grid->model())->sourceModel();
    QCOMPARE(runItems.data(), model->runItemModelAt(1));

    // The row lives on: its run-item model stays with the category model, the grid goes.
    view.closePersistentEditor(gridRow);
    QCOMPARE(pool->existingGridAt(1), nullptr);
    // The grid disappears only once the event loop runs, so the check waits for it.
    QTRY_VERIFY(!grid);
    QVERIFY(runItems);
    QCOMPARE(runItems->parent(), model);
    // Asked for again, the row gets a new grid over the same run-item model.
    view.openPersistentEditor(gridRow);
    RunItemListWidget *again = pool->existingGridAt(1);
    QVERIFY(again);
    QCOMPARE(view.indexWidget(gridRow), again);
    QCOMPARE(static_cast<QSortFilterProxyModel *>(again->model())->sourceModel(), runItems.data());
}

void TestRunItemDelegate::relaysResizesAsSizeHintChanges()
{
    QWidget viewport;
    viewport.resize(300, 300);
    CategoryItemModel model;
    model.setCategories({makeCategory(1), makeCategory(2), makeCategory(3)});
    GridPool pool(nullptr);
    pool.setModel(&model);
    RunItemDelegate delegate(&pool, nullptr);
    QSignalSpy sizeHintChanged(&delegate, &QAbstractItemDelegate::sizeHintChanged);
    const QModelIndex gridRow = model.index(0, 0, model.index(1, 0));
    QWidget *grid = delegate.createEditor(&viewport, QStyleOptionViewItem(), gridRow);
    // Handing the same grid out again does not double the relay.
    QCOMPARE(delegate.createEditor(&viewport, QStyleOptionViewItem(), gridRow), grid);
    const QModelIndex otherGridRow = model.index(0, 0, model.index(2, 0));
    QWidget *otherGrid = delegate.createEditor(&viewport, QStyleOptionViewItem(), otherGridRow);
    viewport.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewport));
    // Showing the viewport lays out and resizes both grids. Those relays are flushed here and the
    // spy is emptied, so the counts below start from zero.
    QCoreApplication::processEvents();
    sizeHintChanged.clear();

    // A resize is relayed at once, with the grid row's index.
    grid->resize(200, 50);
    QCOMPARE(sizeHintChanged.count(), 1);
    QCOMPARE(sizeHintChanged.at(0).at(0).value<QModelIndex>(), gridRow);
    QCOMPARE(sizeHintChanged.at(0).at(0).value<QModelIndex>().parent(), model.index(1, 0));
    QCoreApplication::processEvents();
    QCOMPARE(sizeHintChanged.count(), 1);
    // A new pass has begun, so the next resize is relayed at once again.
    grid->resize(210, 60);
    QCOMPARE(sizeHintChanged.count(), 2);
    QCoreApplication::processEvents();

    // Many resizes in one pass of the event loop: the first at once, the rest as one relay at its end.
    sizeHintChanged.clear();
    // Only this first resize goes out immediately. The three that follow in the same pass wait for
    // the end of the pass, where a single relay carries otherGridRow's index.
    grid->resize(220, 70);
    otherGrid->resize(100, 30);
    grid->resize(230, 80);
    otherGrid->resize(110, 40);
    QCOMPARE(sizeHintChanged.count(), 1);
    QCOMPARE(sizeHintChanged.at(0).at(0).value<QModelIndex>(), gridRow);
    QCoreApplication::processEvents();
    QCOMPARE(sizeHintChanged.count(), 2);
    QCOMPARE(sizeHintChanged.at(1).at(0).value<QModelIndex>(), otherGridRow);
    QCoreApplication::processEvents();
    QCOMPARE(sizeHintChanged.count(), 2);
}

QTEST_MAIN(TestRunItemDelegate)
#include "tst_runitemdelegate.moc"

void TestRunItemDelegate::gridEventsAreNotEditing_data()
{
    // The event type and key are stored as ints. A FocusOut row has no key.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("key");
    QTest::addRow("Tab") << int(QEvent::KeyPress) << int(Qt::Key_Tab);
    QTest::addRow("Backtab") << int(QEvent::KeyPress) << int(Qt::Key_Backtab);
    QTest::addRow("Escape") << int(QEvent::KeyPress) << int(Qt::Key_Escape);
    QTest::addRow("Escape as a shortcut") << int(QEvent::ShortcutOverride) << int(Qt::Key_Escape);
    QTest::addRow("Return") << int(QEvent::KeyPress) << int(Qt::Key_Return);
    QTest::addRow("Enter") << int(QEvent::KeyPress) << int(Qt::Key_Enter);
    QTest::addRow("focus lost") << int(QEvent::FocusOut) << 0;
}

void TestRunItemDelegate::gridEventsAreNotEditing()
{
    QFETCH(int, type);
    QFETCH(int, key);
    CategoryItemModel model;
    model.setCategories({makeCategory(1)});
    GridPool pool(nullptr);
    pool.setModel(&model);
    RunItemDelegate delegate(&pool, nullptr);
    QSignalSpy commits(&delegate, &QAbstractItemDelegate::commitData);
    QSignalSpy closes(&delegate, &QAbstractItemDelegate::closeEditor);
    // A fresh event is built for each send, because a filter may accept an event or change its
    // state. FocusOut needs a QFocusEvent, while every other row needs a QKeyEvent.
    auto event = [&]() -> std::unique_ptr<QEvent> {
        if (type == QEvent::FocusOut)
            return std::make_unique<QFocusEvent>(QEvent::FocusOut, Qt::TabFocusReason);
        return std::make_unique<QKeyEvent>(QEvent::Type(type), key, Qt::NoModifier);
    };

    // The delegate watches its grids as a view watches every editor. Return's end of an edit would
    // come from the event loop.
    QWidget *grid = pool.gridAt(0);
    std::unique_ptr<QEvent> sent = event();
    // The cast reaches eventFilter through QObject's public virtual. A return of false means the
    // grid itself still gets the event.
    QVERIFY(!static_cast<QObject &>(delegate).eventFilter(grid, sent.get()));
    // Running the loop lets any queued commit or close, such as the one Return can post, reach the
    // spies before they are counted.
    QCoreApplication::processEvents();
    QCOMPARE(commits.count(), 0);
    QCOMPARE(closes.count(), 0);

    // Any other editor is still taken through the usual end of an edit by the same event.
    QLineEdit other;
    sent = event();
    // For an ordinary editor, the delegate either takes the event itself or ends the edit, which
    // shows up as a closeEditor signal.
    const bool taken = static_cast<QObject &>(delegate).eventFilter(&other, sent.get());
    QCoreApplication::processEvents();
    QVERIFY(taken || closes.count() == 1);
}
