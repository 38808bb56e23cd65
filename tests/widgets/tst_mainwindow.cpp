// SPDX-License-Identifier: GPL-3.0-or-later
#include "../support/CategoryTree.h"
#include "widgets/FilterLineEdit.h"
#include "widgets/MainWindow.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QPointer>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// Checks how MainWindow is put together and how it behaves. It covers object names, classes and
// parents, the two cells of the central grid, window and tree settings, the order and setup of the
// toolbar's actions, the signal each action emits, and two behaviours: closing only hides, and
// right-clicks open no menus. Every test builds its own MainWindow. CategoryTree::show,
// CategoryTree, popupsDuring and waitForPostedEvents come from the test support header.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void form_data();
    void form();
    void window();
    void treeSettings();
    void toolBar();
    void actions_data();
    void actions();
    void closeOnlyHides();
    void noContextMenus();
};

void TestMainWindow::form_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QList<int>>("cell"); // row, column, row span, column span in gridLayout; empty: none
    // The actions are checked to be children of the window itself, not of the toolbar, so they
    // have no grid cell.
    QTest::addRow("addCategoryAction") << "addCategoryAction"
                                       << "QAction"
                                       << "MainWindow" << QList<int>();
    QTest::addRow("quitAction") << "quitAction"
                                << "QAction"
                                << "MainWindow" << QList<int>();
    QTest::addRow("addApplicationsAction") << "addApplicationsAction"
                                           << "QAction"
                                           << "MainWindow" << QList<int>();
    QTest::addRow("undoAction") << "undoAction"
                                << "QAction"
                                << "MainWindow" << QList<int>();
    QTest::addRow("redoAction") << "redoAction"
                                << "QAction"
                                << "MainWindow" << QList<int>();
    QTest::addRow("centralWidget") << "centralWidget"
                                   << "QWidget"
                                   << "MainWindow" << QList<int>();
    // The layout's parent is centralWidget, which makes centralWidget the expected parentName for
    // the two widgets placed in it.
    QTest::addRow("centralLayout") << "centralLayout"
                                   << "QGridLayout"
                                   << "centralWidget" << QList<int>();
    QTest::addRow("filterEdit") << "filterEdit"
                                << "FilterLineEdit"
                                << "centralWidget" << QList<int>{0, 0, 1, 1};
    QTest::addRow("categoryTree") << "categoryTree"
                                  << "IconBoxTreeWidget"
                                  << "centralWidget" << QList<int>{1, 0, 1, 1};
    QTest::addRow("toolBar") << "toolBar"
                             << "QToolBar"
                             << "MainWindow" << QList<int>();
    QTest::addRow("statusBar") << "statusBar"
                               << "QStatusBar"
                               << "MainWindow" << QList<int>();
}

void TestMainWindow::form()
{
    QFETCH(QString, objectName);
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QFETCH(QList<int>, cell);

    MainWindow window;
    QObject *object = nullptr;
    // Scans every descendant instead of using findChild, so that a second object with the same
    // name is caught.
    for (QObject *candidate : window.findChildren<QObject *>()) {
        if (candidate->objectName() == objectName) {
            QVERIFY2(!object, "object names are unique");
            object = candidate;
        }
    }
    QVERIFY(object);
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
    // The parent is matched by its objectName, so the "MainWindow" rows also depend on the window
    // naming itself.
    QCOMPARE(object->parent()->objectName(), parentName);

    auto *layout = window.findChild<QGridLayout *>("centralLayout");
    QVERIFY(layout);
    // Every row checks that the grid holds exactly two items, the filter edit and the tree, so an
    // extra widget fails all rows.
    QCOMPARE(layout->count(), 2);
    // Rows without a cell (actions, layout, bars) stop here; qobject_cast would give null for the
    // non-widgets among them anyway.
    if (cell.isEmpty())
        return;
    const int index = layout->indexOf(qobject_cast<QWidget *>(object));
    QVERIFY(index >= 0);
    int row = -1, column = -1, rowSpan = -1, columnSpan = -1;
    layout->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    // For example, categoryTree must sit at row 1, column 0, spanning one row and one column,
    // which puts it under filterEdit at row 0.
    QCOMPARE((QList<int>{row, column, rowSpan, columnSpan}), cell);
}

void TestMainWindow::window()
{
    MainWindow window;
    QCOMPARE(window.objectName(), "MainWindow");
    QCOMPARE(window.windowTitle(), "Pexo");
    // The window is a Qt::Tool window.
    QCOMPARE(window.windowType(), Qt::Tool);
    QCOMPARE(window.size(), QSize(400, 300));
    QCOMPARE(window.contextMenuPolicy(), Qt::NoContextMenu);
    QVERIFY(window.acceptDrops());
    QCOMPARE(window.centralWidget()->objectName(), "centralWidget");
    QVERIFY(window.centralWidget()->acceptDrops());
    QCOMPARE(window.statusBar()->objectName(), "statusBar");
    auto *layout = window.findChild<QGridLayout *>("centralLayout");
    QCOMPARE(window.centralWidget()->layout(), layout);
    QCOMPARE(layout->spacing(), 6);
    // Zero margins make the filter edit and tree reach the edges of the central widget; only the
    // 6-pixel spacing separates them.
    QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    // The accessors hand out the form's widgets.
    QCOMPARE(window.treeWidget(), window.findChild<IconBoxTreeWidget *>("categoryTree"));
    QCOMPARE(window.lineEdit(), window.findChild<FilterLineEdit *>("filterEdit"));
    // Shown for the first time, it keeps that size.
    QVERIFY(CategoryTree::show(&window));
    QCOMPARE(window.size(), QSize(400, 300));
}

void TestMainWindow::treeSettings()
{
    MainWindow window;
    IconBoxTreeWidget *tree = window.treeWidget();
    // The form's own settings on top of the tree's.
    QVERIFY(tree->dragEnabled());
    QCOMPARE(tree->dragDropMode(), QAbstractItemView::InternalMove);
    QCOMPARE(tree->defaultDropAction(), Qt::MoveAction);
    QCOMPARE(tree->indentation(), 0);
    QVERIFY(!tree->expandsOnDoubleClick());
    QVERIFY(tree->header()->isHidden());
    // ... and the tree's own that the form leaves alone.
    QCOMPARE(tree->contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(tree->focusPolicy(), Qt::NoFocus);
    QVERIFY(tree->acceptDrops());
}

void TestMainWindow::toolBar()
{
    MainWindow window;
    auto *toolBar = window.findChild<QToolBar *>("toolBar");
    QVERIFY(toolBar);
    QCOMPARE(window.toolBarArea(toolBar), Qt::TopToolBarArea);
    QVERIFY(!toolBar->isMovable());
    QVERIFY(!toolBar->isFloatable());
    QCOMPARE(toolBar->iconSize(), QSize(16, 16));
    QCOMPARE(toolBar->contextMenuPolicy(), Qt::NoContextMenu);

    const QList<QAction *> actions = toolBar->actions();
    // The two actions of the first start keep their places; later ones follow them.
    QCOMPARE(actions.size(), 10);
    QCOMPARE(actions.at(0), window.findChild<QAction *>("addCategoryAction"));
    QVERIFY(actions.at(1)->isSeparator());
    QCOMPARE(actions.at(2), window.findChild<QAction *>("quitAction"));
    QVERIFY(actions.at(3)->isSeparator());
    QCOMPARE(actions.at(4), window.findChild<QAction *>("addApplicationsAction"));
    QVERIFY(actions.at(5)->isSeparator());
    QCOMPARE(actions.at(6), window.findChild<QAction *>("showNamesAction"));
    // Undo and redo come after them, set apart.
    QVERIFY(actions.at(7)->isSeparator());
    QCOMPARE(actions.at(8), window.undoAction());
    QCOMPARE(actions.at(9), window.redoAction());
    QCOMPARE(window.undoAction()->objectName(), "undoAction");
    QCOMPARE(window.redoAction()->objectName(), "redoAction");
    QCOMPARE(window.undoAction()->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+Z")});
    QCOMPARE(window.redoAction()->shortcuts(),
             (QList<QKeySequence>{QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
    // Nothing to undo in a window of its own.
    QVERIFY(!window.undoAction()->isEnabled());
    QVERIFY(!window.redoAction()->isEnabled());
    // Icon-only buttons.
    for (QAction *action : {actions.at(0), actions.at(2), actions.at(4), actions.at(8), actions.at(9)}) {
        auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(action));
        QVERIFY(button);
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        // Undo and redo carry a text (what they undo), shown as their tip, not on the button.
        QCOMPARE(button->text().isEmpty(), action != window.undoAction() && action != window.redoAction());
        QVERIFY(!button->icon().isNull());
    }
    // "Show names" is a toggle, off at first, that names itself when the pointer rests on it.
    auto *names = qobject_cast<QToolButton *>(toolBar->widgetForAction(actions.at(6)));
    QVERIFY(names);
    QCOMPARE(names->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QVERIFY(!names->icon().isNull());
    QVERIFY(names->isCheckable() && !names->isChecked());
    QCOMPARE(names->toolTip(), "Show names");
    // The spy is on the window's own signal, not on the action, so both the click and the setter
    // must reach it.
    QSignalSpy toggled(&window, &MainWindow::namesShownChanged);
    names->click();
    QVERIFY(window.namesShown());
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.at(0).at(0).toBool(), true);
    // A change made from code also unchecks the button and emits the signal a second time.
    window.setNamesShown(false);
    QVERIFY(!names->isChecked());
    QCOMPARE(toggled.count(), 2);
}

void TestMainWindow::actions_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("statusTip");
    QTest::addColumn<QString>("iconResource");
    QTest::addColumn<int>("menuRole");
    // Holds the SIGNAL() macro string, so the string-based QSignalSpy constructor can watch
    // whichever signal the row names.
    QTest::addColumn<QByteArray>("signal");
    // Only Quit gets QuitRole; the other two keep the default TextHeuristicRole.
    QTest::addRow("add") << "addCategoryAction"
                         << "Add Category"
                         << ":/img/add_16x16.png" << int(QAction::TextHeuristicRole)
                         << QByteArray(SIGNAL(addCategoryRequested()));
    QTest::addRow("quit") << "quitAction"
                          << "Quit"
                          << ":/img/quit_16x16.png" << int(QAction::QuitRole)
                          << QByteArray(SIGNAL(quitRequested()));
    QTest::addRow("applications") << "addApplicationsAction"
                                  << "Add installed applications"
                                  << ":/img/apps_16x16.png" << int(QAction::TextHeuristicRole)
                                  << QByteArray(SIGNAL(addApplicationsRequested()));
}

void TestMainWindow::actions()
{
    QFETCH(QString, objectName);
    QFETCH(QString, statusTip);
    QFETCH(QString, iconResource);
    QFETCH(int, menuRole);
    QFETCH(QByteArray, signal);

    MainWindow window;
    auto *action = window.findChild<QAction *>(objectName);
    QVERIFY(action);
    // The actions carry no text, tooltip or shortcut; their status tip is the only wording.
    QVERIFY(action->text().isEmpty());
    QVERIFY(action->toolTip().isEmpty());
    QVERIFY(action->whatsThis().isEmpty());
    QCOMPARE(action->statusTip(), statusTip);
    QCOMPARE(int(action->menuRole()), menuRole);
    QVERIFY(action->shortcut().isEmpty());
    const QImage expected(iconResource);
    QVERIFY(!expected.isNull());
    // Compared premultiplied, the form a pixmap keeps.
    QCOMPARE(action->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
             expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));

    // Triggering emits the window's own signal, once, and nothing else.
    QSignalSpy wanted(&window, signal.constData());
    QSignalSpy add(&window, &MainWindow::addCategoryRequested);
    QSignalSpy quit(&window, &MainWindow::quitRequested);
    QSignalSpy applications(&window, &MainWindow::addApplicationsRequested);
    action->trigger();
    QCOMPARE(wanted.count(), 1);
    // The three spies together see exactly one emission, so no action also fires another action's
    // signal.
    QCOMPARE(add.count() + quit.count() + applications.count(), 1);

    // Hovering shows the status tip in the status bar.
    QVERIFY(CategoryTree::show(&window));
    auto *toolBar = window.findChild<QToolBar *>("toolBar");
    action->showStatusText(toolBar->widgetForAction(action));
    QCOMPARE(window.statusBar()->currentMessage(), statusTip);
}

void TestMainWindow::closeOnlyHides()
{
    // Kept on the heap behind a QPointer, so that a deletion on close, even a deferred one, would
    // show up as a null pointer.
    QPointer<MainWindow> window = new MainWindow;
    CategoryTree fixture(window->treeWidget());
    QVERIFY(CategoryTree::show(window));
    window->lineEdit()->setText("pa");
    window->treeWidget()->collapse(fixture.categoryIndex(1));
    QPointer<IconBoxTreeWidget> tree = window->treeWidget();

    // close() returns false because the close event was ignored; the window is hidden instead.
    QVERIFY(!window->close());
    QVERIFY(window->isHidden());
    // Flushing deferred deletes and posted events first makes sure a deleteLater on the window or
    // tree would already have run before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(waitForPostedEvents());
    QVERIFY(window);
    QVERIFY(tree);

    // The title bar's button goes through the same event.
    QVERIFY(CategoryTree::show(window));
    // A QCloseEvent starts out accepted, so a false isAccepted proves the window ignored it.
    QCloseEvent event;
    QApplication::sendEvent(window, &event);
    QVERIFY(!event.isAccepted());
    QVERIFY(window->isHidden());

    // Shown again: the same tree, filter text and open categories.
    QVERIFY(CategoryTree::show(window));
    QCOMPARE(window->treeWidget(), tree.data());
    QCOMPARE(window->lineEdit()->text(), "pa");
    // Category 0 was left open and category 1 was collapsed before closing; both states must
    // survive the hide.
    QVERIFY(window->treeWidget()->isExpanded(fixture.categoryIndex(0)));
    QVERIFY(!window->treeWidget()->isExpanded(fixture.categoryIndex(1)));
    // The fixture's tester is reset while the window and its tree still exist; the window is
    // deleted after it.
    fixture.tester.reset();
    delete window;
}

void TestMainWindow::noContextMenus()
{
    MainWindow window;
    QVERIFY(CategoryTree::show(&window));
    auto *toolBar = window.findChild<QToolBar *>("toolBar");
    const auto rightClick = [](QWidget *widget, const QPoint &position) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, position, widget->mapToGlobal(position));
        QApplication::sendEvent(widget, &event);
    };
    // Right-clicks the toolbar's far end, its first button, the status bar and the top of the
    // window. Any menu handed to the second callback is closed, and the count returned must be
    // zero.
    const int popups = popupsDuring(
        [&] {
            rightClick(toolBar, QPoint(toolBar->width() - 3, toolBar->height() / 2));
            rightClick(toolBar->widgetForAction(toolBar->actions().at(0)), QPoint(4, 4));
            rightClick(window.statusBar(), QPoint(5, 5));
            rightClick(&window, QPoint(window.width() / 2, 2));
        },
        [](QMenu *menu) { menu->close(); });
    QCOMPARE(popups, 0);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
