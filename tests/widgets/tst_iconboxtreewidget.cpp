// SPDX-License-Identifier: GPL-3.0-or-later
#include "../support/CategoryTree.h"
#include "models/RunItemMimePayload.h"
#include "widgets/RunItemDelegate.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// Where a test aims an event in the tree's viewport: on a category's own row, on the row that
// holds its grid, or below every row.
enum class Place
{
    CategoryRow,
    GridRow,
    Empty
};

// The fixture supplies the coordinates. Empty ignores the row and falls through to the point below
// all rows, so every row number gives the same point for that place.
QPoint pointAt(const CategoryTree &fixture, Place place, int row)
{
    switch (place) {
    case Place::CategoryRow:
        return fixture.onCategoryRow(row);
    case Place::GridRow:
        return fixture.onGridRow(row);
    case Place::Empty:
        break;
    }
    return fixture.belowAllRows();
}

// A context-menu request as a right click on the tree's viewport makes it.
void requestContextMenu(QWidget *widget, const QPoint &position)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, widget->mapToGlobal(position));
    // sendEvent delivers synchronously, so the tree's handling of the request has already run when
    // this returns.
    QApplication::sendEvent(widget, &event);
}

// Keeps menu order, so that a whole menu can be checked against one QStringList.
QStringList texts(const QList<QAction *> &actions)
{
    QStringList result;
    for (const QAction *action : actions)
        result << action->text();
    return result;
}

} // namespace

// Lets QFETCH and QTest::addColumn carry Place values through the data tables below.
Q_DECLARE_METATYPE(Place)

class TestIconBoxTreeWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void settings();
    void setModelInstallsDelegateAndRelay();
    void setModelOfAnotherKind();
    void gridsOpenInTheirRows();

    void contextMenu_data();
    void contextMenu();
    void noContextMenu_data();
    void noContextMenu();
    void contextIndexFollowsRemovedRows();
    void rightClickFromGridOnly();

    void rightClickedRunItem_data();
    void rightClickedRunItem();
    void rightClickWithoutCategoryId_data();
    void rightClickWithoutCategoryId();

    void releaseToggles_data();
    void releaseToggles();

    void dragAcceptance_data();
    void dragAcceptance();
};

void TestIconBoxTreeWidget::initTestCase()
{
    // Registered once before any test, so that RunItem * values can travel inside a QVariant.
    qRegisterMetaType<RunItem *>();
}

// Checks what the constructor sets before any model is given: the tree handles context requests
// itself, takes no focus, has no indentation, root decoration or header, and accepts only internal
// moves by drag.
void TestIconBoxTreeWidget::settings()
{
    IconBoxTreeWidget tree;
    QCOMPARE(tree.contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(tree.focusPolicy(), Qt::NoFocus);
    QCOMPARE(tree.indentation(), 0);
    QVERIFY(!tree.rootIsDecorated());
    QVERIFY(tree.header()->isHidden());
    QCOMPARE(tree.textElideMode(), Qt::ElideMiddle);
    QCOMPARE(tree.verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    QVERIFY(tree.acceptDrops());
    QVERIFY(!tree.expandsOnDoubleClick());
    QCOMPARE(tree.dragDropMode(), QAbstractItemView::InternalMove);
    // The resize mode applies to the sections that a model brings.
    CategoryTree fixture(&tree);
    // One column, which stretches to the viewport's width.
    QCOMPARE(tree.header()->count(), 1);
    QCOMPARE(tree.header()->sectionResizeMode(0), QHeaderView::Stretch);
}

void TestIconBoxTreeWidget::setModelInstallsDelegateAndRelay()
{
    // A QPointer outlives the inner scope, so it can show whether the model was destroyed together
    // with the tree.
    QPointer<CategoryItemModel> model;
    {
        IconBoxTreeWidget tree;
        CategoryTree fixture(&tree);
        model = fixture.model;
        // Compared as QObject parents: this is the object that owns the model, not an item-model
        // parent index.
        QCOMPARE(static_cast<QObject *>(model)->parent(), &tree);
        QCOMPARE(tree.model(), model.data());
        // setModel installs the delegate. It must be a RunItemDelegate, and the tree owns it.
        auto *delegate = qobject_cast<RunItemDelegate *>(tree.itemDelegate());
        QVERIFY(delegate);
        QCOMPARE(delegate->parent(), &tree);
        // The delegate knows the category model: it hands out that model's grids.
        QCOMPARE(tree.indexWidget(fixture.gridIndex(1)), fixture.grid(1));

        QSignalSpy treeFilter(&tree, &IconBoxTreeWidget::filterChanged);
        QSignalSpy modelFilter(model.data(), &CategoryItemModel::filterChanged);
        // A wildcard pattern. The tree emits it, and the relay passes it on to the model.
        tree.updateFilter("no*pad");
        QCOMPARE(treeFilter.count(), 1);
        // The pattern is the signal's first argument, unchanged.
        QCOMPARE(treeFilter.at(0).at(0).toString(), "no*pad");
        QCOMPARE(modelFilter.count(), 1);
        QCOMPARE(modelFilter.at(0).at(0).toString(), "no*pad");
        // ... and the relay reaches every grid's filter.
        QCOMPARE(fixture.grid(0)->model()->rowCount(), 1);
        QCOMPARE(fixture.grid(1)->model()->rowCount(), 0);

        // Given the same model again, nothing changes: one relay, and the delegate that the open grids
        // report their heights to.
        tree.setModel(model);
        // The second setModel with the same model keeps the existing delegate instead of making a
        // new one.
        QCOMPARE(tree.itemDelegate(), delegate);
        tree.updateFilter("");
        // Two emissions and not three: clearing the filter reaches the model only once, so the
        // repeated setModel added no second relay.
        QCOMPARE(modelFilter.count(), 2);
        // Reset inside the scope, while the tree and its model still exist; each test ends the
        // same way.
        fixture.tester.reset();
    }
    // The tree owned the model.
    QVERIFY(model.isNull());
}

void TestIconBoxTreeWidget::setModelOfAnotherKind()
{
    IconBoxTreeWidget tree;
    // A plain item model with one row and no categories.
    auto *model = new QStandardItemModel;
    model->appendRow(new QStandardItem("row"));
    tree.setModel(model);
    // The tree takes ownership of any model and installs its delegate and filter relay, whatever
    // the model's kind.
    QCOMPARE(model->parent(), &tree);
    QVERIFY(qobject_cast<RunItemDelegate *>(tree.itemDelegate()));
    QSignalSpy treeFilter(&tree, &IconBoxTreeWidget::filterChanged);
    tree.updateFilter("x");
    QCOMPARE(treeFilter.count(), 1);
    // No grid comes from a model that is not a category model.
    tree.openPersistentEditor(model->index(0, 0));
    // The delegate makes a grid only for a category model, so opening an editor on this row leaves
    // no index widget.
    QVERIFY(!tree.indexWidget(model->index(0, 0)));
}

void TestIconBoxTreeWidget::gridsOpenInTheirRows()
{
    IconBoxTreeWidget tree;
    CategoryTree fixture(&tree);
    // For each of the three categories, the grid sits in the grid row's index, lives in the
    // viewport, and the category row itself carries no widget.
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(tree.indexWidget(fixture.gridIndex(row)), fixture.grid(row));
        QCOMPARE(fixture.grid(row)->parentWidget(), tree.viewport());
        QVERIFY(!tree.indexWidget(fixture.categoryIndex(row)));
    }
    // A grid's right-clicks reach the controller once, also from a grid made again after the tree gave
    // the first one back.
    QSignalSpy rightClicked(&tree, &IconBoxTreeWidget::rightClickedRunItem);
    // Guarded, so that the grid's later destruction shows as a null pointer.
    QPointer<RunItemListWidget> first = fixture.grid(0);
    // Emitting the grid's own signal with an index of its own model stands in for a right click on
    // the icon in row 1.
    emit first->rightClicked(first->model()->index(1, 0), first);
    QCOMPARE(rightClicked.count(), 1);
    tree.closePersistentEditor(fixture.gridIndex(0));
    // Closing the editor takes the grid out of the tree's grid store at once.
    QVERIFY(!tree.grids()->existingGridAt(0));
    // The widget itself may go later than the call, so the check waits until the guard is null.
    QTRY_VERIFY(!first);
    // Asking again makes a new grid. The tree shows it in the same grid row and relays its
    // right-clicks as well.
    RunItemListWidget *again = fixture.grid(0);
    QCOMPARE(tree.indexWidget(fixture.gridIndex(0)), again);
    emit again->rightClicked(again->model()->index(2, 0), again);
    QCOMPARE(rightClicked.count(), 2);
    // The relayed arguments are the category id, 101 for the first category, and the item's row,
    // 2.
    QCOMPARE(rightClicked.at(1), (QList<QVariant>{101, 2}));
    fixture.tester.reset();
}

// Each row names a category, a menu entry by position, the enabled state of the four entries, and,
// for a move, the target row.
void TestIconBoxTreeWidget::contextMenu_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("choice"); // index into the menu's actions
    QTest::addColumn<QList<bool>>("enabled");
    QTest::addColumn<int>("movedTo"); // the row a move asks for
    // The first category cannot move up and the last cannot move down. In menu order that is
    // Rename, Delete, Move up, Move down.
    const QList<bool> first{true, true, false, true};
    const QList<bool> middle{true, true, true, true};
    const QList<bool> last{true, true, true, false};
    QTest::addRow("Rename on the first category") << 0 << 0 << first << -1;
    QTest::addRow("Delete on the first category") << 0 << 1 << first << -1;
    QTest::addRow("Rename on the empty category") << 2 << 0 << last << -1;
    QTest::addRow("Delete on the second category") << 1 << 1 << middle << -1;
    QTest::addRow("Move up on the second category") << 1 << 2 << middle << 0;
    // Move down on row 0 asks for row 1. Move up on row 2, the last, also asks for row 1.
    QTest::addRow("Move down on the first category") << 0 << 3 << first << 1;
    QTest::addRow("Move up on the last category") << 2 << 2 << last << 1;
}

void TestIconBoxTreeWidget::contextMenu()
{
    QFETCH(int, row);
    QFETCH(int, choice);
    QFETCH(QList<bool>, enabled);
    QFETCH(int, movedTo);
    IconBoxTreeWidget tree;
    tree.resize(400, 600);
    CategoryTree fixture(&tree);
    QVERIFY(CategoryTree::show(&tree));
    QSignalSpy renames(&tree, &IconBoxTreeWidget::renameCategoryRequested);
    QSignalSpy deletions(&tree, &IconBoxTreeWidget::deleteCategoryRequested);
    QSignalSpy moves(&tree, &IconBoxTreeWidget::moveCategoryRequested);

    QStringList shown;
    QList<bool> shownEnabled;
    QList<QKeySequence> shortcuts;
    QObject *menuParent = nullptr;
    QPoint menuPosition;
    // The first lambda makes the request. The second gets each menu that pops up during it, and
    // the count of such menus comes back.
    const int popups = popupsDuring([&] { requestContextMenu(tree.viewport(), fixture.onCategoryRow(row)); },
                                    [&](QMenu *menu) {
                                        shown = texts(menu->actions());
                                        for (const QAction *action : menu->actions()) {
                                            shortcuts << action->shortcut();
                                            shownEnabled << action->isEnabled();
                                        }
                                        menuParent = menu->parent();
                                        menuPosition = menu->pos();
                                        // Making the chosen entry active and pressing Return
                                        // triggers it and closes the menu.
                                        menu->setActiveAction(menu->actions().at(choice));
                                        QTest::keyClick(menu, Qt::Key_Return);
                                    });
    QCOMPARE(popups, 1);
    QCOMPARE(shown, QStringList({"Rename", "Delete", "Move up", "Move down"}));
    QCOMPARE(shownEnabled, enabled);
    // None of the four entries has a keyboard shortcut.
    QCOMPARE(shortcuts, QList<QKeySequence>(4, QKeySequence()));
    QCOMPARE(menuParent, &tree);
    // The menu opens where the click was, and lives only while it is open.
    QCOMPARE(menuPosition, tree.viewport()->mapToGlobal(fixture.onCategoryRow(row)));
    QVERIFY(tree.findChildren<QMenu *>().isEmpty());

    // Choice 0 maps to the rename spy, choice 1 to the delete spy, and choices 2 and 3 to the move
    // spy.
    QSignalSpy &chosen = choice == 0 ? renames : choice == 1 ? deletions : moves;
    QCOMPARE(chosen.count(), 1);
    // Exactly one request in all, whichever entry was chosen.
    QCOMPARE(renames.count() + deletions.count() + moves.count(), 1);
    if (movedTo >= 0)
        QCOMPARE(moves.at(0).at(1).toInt(), movedTo);
    const auto index = chosen.at(0).at(0).value<QModelIndex>();
    QCOMPARE(index, fixture.categoryIndex(row));
    // Category ids are 101 plus the row, so row 1 gives 102.
    QCOMPARE(index.data(Qt::UserRole).toInt(), 101 + row);
    fixture.tester.reset();
}

void TestIconBoxTreeWidget::noContextMenu_data()
{
    // Places where a right click must open no menu and must clear the remembered context category.
    QTest::addColumn<Place>("place");
    QTest::addColumn<int>("row");
    QTest::addRow("grid row") << Place::GridRow << 0;
    // Row 2 is the empty category, so its grid row has no icons.
    QTest::addRow("empty grid row") << Place::GridRow << 2;
    QTest::addRow("empty space") << Place::Empty << 0;
}

void TestIconBoxTreeWidget::noContextMenu()
{
    QFETCH(Place, place);
    QFETCH(int, row);
    IconBoxTreeWidget tree;
    tree.resize(400, 600);
    CategoryTree fixture(&tree);
    QVERIFY(CategoryTree::show(&tree));
    QSignalSpy renames(&tree, &IconBoxTreeWidget::renameCategoryRequested);
    QSignalSpy deletions(&tree, &IconBoxTreeWidget::deleteCategoryRequested);

    // A menu on the first category, left with Escape, leaves the context index on that category ...
    const auto dismiss = [](QMenu *menu) { QTest::keyClick(menu, Qt::Key_Escape); };
    QCOMPARE(popupsDuring([&] { requestContextMenu(tree.viewport(), fixture.onCategoryRow(0)); }, dismiss),
             1);

    // ... until a request that hits no category row: no menu, and the actions find nothing to act on.
    QCOMPARE(
        popupsDuring([&] { requestContextMenu(tree.viewport(), pointAt(fixture, place, row)); }, dismiss), 0);
    // The slots that the menu's entries trigger are called by name. They exist and run, but with
    // the context index cleared they emit nothing.
    QVERIFY(QMetaObject::invokeMethod(&tree, "renameCategory"));
    QVERIFY(QMetaObject::invokeMethod(&tree, "deleteCategory"));
    QCOMPARE(renames.count(), 0);
    QCOMPARE(deletions.count(), 0);
    fixture.tester.reset();
}

void TestIconBoxTreeWidget::contextIndexFollowsRemovedRows()
{
    IconBoxTreeWidget tree;
    tree.resize(400, 600);
    CategoryTree fixture(&tree);
    QVERIFY(CategoryTree::show(&tree));
    QSignalSpy renames(&tree, &IconBoxTreeWidget::renameCategoryRequested);
    QSignalSpy deletions(&tree, &IconBoxTreeWidget::deleteCategoryRequested);

    // While the menu of "Documents" is open, the category above it goes away: "Rename" still names
    // "Documents", now in row 0.
    QCOMPARE(popupsDuring([&] { requestContextMenu(tree.viewport(), fixture.onCategoryRow(1)); },
                          [&](QMenu *menu) {
                              // Deleting the row above the open menu's category shifts that
                              // category to row 0. The remembered index must follow it.
                              fixture.model->deleteCategoryByIndex(fixture.categoryIndex(0));
                              menu->setActiveAction(menu->actions().at(0));
                              QTest::keyClick(menu, Qt::Key_Return);
                          }),
             1);
    QCOMPARE(renames.count(), 1);
    const auto renamed = renames.at(0).at(0).value<QModelIndex>();
    QCOMPARE(renamed.row(), 0);
    // Row 0 now holds the category with id 102, the one the menu was opened on.
    QCOMPARE(renamed.data(Qt::UserRole).toInt(), 102);

    // The category of an open menu goes away itself: "Delete" then acts on nothing.
    QCOMPARE(popupsDuring([&] { requestContextMenu(tree.viewport(), fixture.onCategoryRow(0)); },
                          [&](QMenu *menu) {
                              // This time the menu's own category is deleted before Delete is
                              // chosen.
                              fixture.model->deleteCategoryByIndex(fixture.categoryIndex(0));
                              menu->setActiveAction(menu->actions().at(1));
                              QTest::keyClick(menu, Qt::Key_Return);
                          }),
             1);
    QCOMPARE(deletions.count(), 0);
    // From three categories, the two deletions made through the model leave one. The menu's Delete
    // added none.
    QCOMPARE(fixture.model->rowCount(), 1);
    fixture.tester.reset();
}

void TestIconBoxTreeWidget::rightClickFromGridOnly()
{
    // A right click on an icon edits the icon: the grid refuses the context-menu event, which travels on
    // to the tree at a grid row, where no menu opens.
    IconBoxTreeWidget tree;
    tree.resize(400, 600);
    CategoryTree fixture(&tree);
    QVERIFY(CategoryTree::show(&tree));
    RunItemListWidget *grid = fixture.grid(0);
    // The centre of the first icon's cell, in the grid's viewport coordinates.
    const QPoint icon = grid->visualRect(grid->model()->index(0, 0)).center();
    QSignalSpy rightClicked(&tree, &IconBoxTreeWidget::rightClickedRunItem);
    const int popups = popupsDuring(
        [&] {
            // Press, context-menu request, release: the request goes to the grid between the two
            // mouse events.
            QTest::mousePress(grid->viewport(), Qt::RightButton, {}, icon);
            requestContextMenu(grid->viewport(), icon);
            QTest::mouseRelease(grid->viewport(), Qt::RightButton, {}, icon);
        },
        [](QMenu *menu) { QTest::keyClick(menu, Qt::Key_Escape); });
    // No menu opened, yet the grid reported one right-click: on category 101, at item row 0.
    QCOMPARE(popups, 0);
    QCOMPARE(rightClicked.count(), 1);
    QCOMPARE(rightClicked.at(0).at(0).toInt(), 101);
    QCOMPARE(rightClicked.at(0).at(1).toInt(), 0);
    fixture.tester.reset();
}

void TestIconBoxTreeWidget::rightClickedRunItem_data()
{
    QTest::addColumn<QString>("pattern");
    // visibleRow is a row of the grid's filtered model, and expectedRow is the same item's row in
    // its category.
    QTest::addColumn<int>("visibleRow");
    QTest::addColumn<int>("categoryRow");
    QTest::addColumn<int>("expectedRow");
    // Tools: Notepad, Paint, Mail.
    QTest::addRow("no filter, second icon") << "" << 1 << 0 << 1;
    QTest::addRow("no filter, other category") << "" << 0 << 1 << 0;
    // "Mail" leaves only the third item, so visible row 0 maps to category row 2.
    QTest::addRow("filter hides the first two") << "Mail" << 0 << 0 << 2;
    QTest::addRow("filter hides the first, first visible") << "ai" << 0 << 0 << 1;
    // "ai" hides Notepad. Visible row 1 is Mail, which is row 2 in the category.
    QTest::addRow("filter hides the first, second visible") << "ai" << 1 << 0 << 2;
    QTest::addRow("wildcard") << "*a?l" << 0 << 0 << 2;
}

void TestIconBoxTreeWidget::rightClickedRunItem()
{
    QFETCH(QString, pattern);
    QFETCH(int, visibleRow);
    QFETCH(int, categoryRow);
    QFETCH(int, expectedRow);
    IconBoxTreeWidget tree;
    tree.resize(400, 600);
    CategoryTree fixture(&tree);
    QVERIFY(CategoryTree::show(&tree));
    tree.updateFilter(pattern);
    // Waits until gridsInPlace reports true after the filter changed, so that the cell rectangles
    // used below are current.
    QTRY_VERIFY(gridsInPlace(&tree));

    RunItemListWidget *grid = fixture.grid(categoryRow);
    const QModelIndex visible = grid->model()->index(visibleRow, 0);
    QVERIFY(visible.isValid());
    QSignalSpy rightClicked(&tree, &IconBoxTreeWidget::rightClickedRunItem);
    // A real right click on the visible icon's centre, through the grid's viewport.
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, grid->visualRect(visible).center());
    QCOMPARE(rightClicked.count(), 1);
    QCOMPARE(rightClicked.at(0).at(0).toInt(), 101 + categoryRow);
    // The signal reports the item's row in the category, not its row in the filtered grid.
    QCOMPARE(rightClicked.at(0).at(1).toInt(), expectedRow);
    fixture.tester.reset();
}

void TestIconBoxTreeWidget::rightClickWithoutCategoryId_data()
{
    // The grid's categoryId property decides which category a right click belongs to. Each of
    // these values is refused.
    QTest::addColumn<QVariant>("categoryId");
    QTest::addRow("unset") << QVariant();
    QTest::addRow("not a number") << QVariant("abc");
    QTest::addRow("zero") << QVariant(0);
    QTest::addRow("negative") << QVariant(-4);
}

void TestIconBoxTreeWidget::rightClickWithoutCategoryId()
{
    QFETCH(QVariant, categoryId);
    IconBoxTreeWidget tree;
    CategoryTree fixture(&tree);
    RunItemListWidget *grid = fixture.grid(0);
    // The grid's property is overwritten directly, without going through the model.
    grid->setProperty("categoryId", categoryId);
    QSignalSpy rightClicked(&tree, &IconBoxTreeWidget::rightClickedRunItem);
    emit grid->rightClicked(grid->model()->index(0, 0), grid);
    QCOMPARE(rightClicked.count(), 0);

    // With the id back, the same click goes through; an index of another model never does.
    grid->setProperty("categoryId", 101);
    emit grid->rightClicked(grid->model()->index(0, 0), grid);
    // Grid 0 emitting an index of grid 1's model is refused, and so is an invalid index; the count
    // stays at the one click that went through.
    emit grid->rightClicked(fixture.grid(1)->model()->index(0, 0), grid);
    emit grid->rightClicked(QModelIndex(), grid);
    QCOMPARE(rightClicked.count(), 1);
    fixture.tester.reset();
}

void TestIconBoxTreeWidget::releaseToggles_data()
{
    // Space-separated steps, performed in order on the first category or its grid.
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("expanded"); // the first category's state afterwards; it starts expanded
    QTest::addRow("left click on the category row") << "left" << false;
    QTest::addRow("two left clicks") << "left left" << true;
    QTest::addRow("three left clicks") << "left left left" << false;
    // The click, the double-click and the release make two toggles, which leave the category
    // expanded again.
    QTest::addRow("double-click toggles twice") << "double" << true;
    QTest::addRow("right click on the category row") << "right" << true;
    QTest::addRow("middle click on the category row") << "middle" << true;
    // A click inside a grid or below every row toggles nothing.
    QTest::addRow("left click inside the grid") << "grid" << true;
    QTest::addRow("left click on empty space") << "empty" << true;
}

void TestIconBoxTreeWidget::releaseToggles()
{
    QFETCH(QString, gesture);
    QFETCH(bool, expanded);
    IconBoxTreeWidget tree;
    tree.resize(400, 600);
    CategoryTree fixture(&tree);
    QVERIFY(CategoryTree::show(&tree));
    QSignalSpy clicked(&tree, &QAbstractItemView::clicked);
    QSignalSpy activated(&tree, &QAbstractItemView::activated);
    QSignalSpy expandedSpy(&tree, &QTreeView::expanded);
    QSignalSpy collapsedSpy(&tree, &QTreeView::collapsed);

    QWidget *viewport = tree.viewport();
    RunItemListWidget *grid = fixture.grid(0);
    // Each word of the gesture is one step: category-row clicks with a given button, a
    // double-click, a click in the grid, or a click on empty space.
    for (const QString &step : gesture.split(' ')) {
        // Mouse events of QTest go straight to the widget: two clicks never merge into a double-click.
        if (step == "left")
            QTest::mouseClick(viewport, Qt::LeftButton, {}, fixture.onCategoryRow(0));
        else if (step == "right")
            QTest::mouseClick(viewport, Qt::RightButton, {}, fixture.onCategoryRow(0));
        else if (step == "middle")
            QTest::mouseClick(viewport, Qt::MiddleButton, {}, fixture.onCategoryRow(0));
        else if (step == "double") {
            // Press, release, press, double-click, release: what a double-click delivers.
            QTest::mouseClick(viewport, Qt::LeftButton, {}, fixture.onCategoryRow(0));
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, fixture.onCategoryRow(0));
            // Completes the double-click with its release, so the sequence ends with the button
            // up.
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, fixture.onCategoryRow(0));
        } else if (step == "grid")
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(0, 0)).center());
        else if (step == "empty")
            QTest::mouseClick(viewport, Qt::LeftButton, {}, fixture.belowAllRows());
    }
    // Only the first category's state is changed by the gestures.
    QCOMPARE(tree.isExpanded(fixture.categoryIndex(0)), expanded);
    // The other categories are untouched.
    QVERIFY(tree.isExpanded(fixture.categoryIndex(1)));
    QVERIFY(tree.isExpanded(fixture.categoryIndex(2)));
    // A release never selects, activates or edits: the base class never saw one.
    QCOMPARE(clicked.count(), 0);
    // (A double-click activates through the base class's double-click handling, which stays.)
    if (gesture != "double")
        QCOMPARE(activated.count(), 0);
    // Counts substring occurrences of "left", plus two for a double-click. "left left left" gives
    // three toggles and ends collapsed.
    const int toggles = int(gesture.count("left")) + (gesture == "double" ? 2 : 0);
    QCOMPARE(expandedSpy.count() + collapsedSpy.count(), toggles);
    fixture.tester.reset();
}

void TestIconBoxTreeWidget::dragAcceptance_data()
{
    QTest::addColumn<Place>("place");
    // Each row names where the drag hovers, the payload it carries, and whether the tree accepts
    // it.
    QTest::addColumn<QString>("format"); // "files", "empty uri-list", "text", "run item"
    QTest::addColumn<bool>("accepted");
    QTest::addRow("files over a grid row") << Place::GridRow << "files" << true;
    QTest::addRow("files over a category row") << Place::CategoryRow << "files" << false;
    QTest::addRow("files over empty space") << Place::Empty << "files" << false;
    // An empty text/uri-list is still accepted over a grid row: the format alone decides.
    QTest::addRow("empty URL list over a grid row") << Place::GridRow << "empty uri-list" << true;
    QTest::addRow("plain text over a grid row") << Place::GridRow << "text" << false;
    // A run-item payload from outside is refused even over a grid row.
    QTest::addRow("run item over a grid row") << Place::GridRow << "run item" << false;
    // A category row moves only in a drag that the tree itself started.
    QTest::addRow("category not dragged here") << Place::CategoryRow << "category" << false;
}

void TestIconBoxTreeWidget::dragAcceptance()
{
    QFETCH(Place, place);
    QFETCH(QString, format);
    QFETCH(bool, accepted);
    IconBoxTreeWidget tree;
    tree.resize(400, 600);
    CategoryTree fixture(&tree);
    QVERIFY(CategoryTree::show(&tree));

    QMimeData mime;
    if (format == "files")
        mime.setUrls({QUrl::fromLocalFile("/usr/bin/env"), QUrl::fromLocalFile("/etc/hostname")});
    else if (format == "empty uri-list")
        mime.setData("text/uri-list", QByteArray());
    else if (format == "text")
        mime.setText("/usr/bin/env");
    else if (format == "category") {
        // The category format comes with the run-item origin marker of this process, yet without a
        // drag started by the tree it is refused.
        mime.setData("application/x-pexo-category", QByteArray());
        mime.setData(RunItemMimePayload::originMimeType(), RunItemMimePayload::processOrigin());
    } else
        mime.setData(RunItemMimePayload::mimeType(), RunItemMimePayload::encode({{101, 10100, 0}}));

    // Straight to the tree's viewport, for every row of the place.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    // Every row of the chosen place must give the same answer, for both enter and move.
    for (int row = 0; row < 3; ++row) {
        const QPoint position = pointAt(fixture, place, row);
        QDragEnterEvent enter(position, offered, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &enter);
        // Accepting the enter event is what lets a drag continue over the widget.
        QCOMPARE(enter.isAccepted(), accepted);
        QDragMoveEvent move(position, offered, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &move);
        QCOMPARE(move.isAccepted(), accepted);
        // The window system ends every drag that leaves without a drop; the drag manager forgets its
        // target then.
        QDragLeaveEvent leave;
        // Sent after each row, so the next row's enter starts a fresh drag.
        QApplication::sendEvent(tree.viewport(), &leave);
        if (accepted) {
            // The proposed action is what the source asked for.
            QCOMPARE(enter.dropAction(), enter.proposedAction());
            // For a move event the tree likewise keeps the action the source proposed.
            QCOMPARE(move.dropAction(), move.proposedAction());
        }
    }
    fixture.tester.reset();
}

// Makes the QApplication that widget tests need, then runs each private slot with its data rows.
QTEST_MAIN(TestIconBoxTreeWidget)
#include "tst_iconboxtreewidget.moc"
