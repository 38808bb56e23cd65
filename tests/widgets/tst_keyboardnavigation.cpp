// SPDX-License-Identifier: GPL-3.0-or-later
// The main window from the keyboard alone: the real window with its filter field and the category
// tree over a real category model, every grid open as the tree's persistent editor, driven by key
// events sent to whatever widget has the focus. Every run item starts a small recording script, so
// that what a key starts can be read back from a file.

#include "../support/CategoryTree.h"
#include "launch/RunItemStart.h"
#include "widgets/FilterLineEdit.h"
#include "widgets/MainWindow.h"

#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Where a key leaves the focus: a category's grid at an icon, or the filter field.
struct Place
{
    int category = -1; // -1: the filter field
    int row = -1;
};

constexpr int FilterField = -1;
// Category rows of the catalogue below.
constexpr int Tools = 0;
constexpr int Games = 1;
constexpr int Empty = 2;
constexpr int Office = 3;

} // namespace

Q_DECLARE_METATYPE(Place)

class TestKeyboardNavigation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tabOrder_data();
    void tabOrder();
    void keysStayInTheGrid_data();
    void keysStayInTheGrid();
    void arrows_data();
    void arrows();
    void arrowsScrollTheTree();
    void downFromTheFilterField_data();
    void downFromTheFilterField();

    void firstMatchIsCurrent_data();
    void firstMatchIsCurrent();
    void enterInTheFilterStartsTheFirstMatch_data();
    void enterInTheFilterStartsTheFirstMatch();
    void filterOpensAndRestoresCategories();
    void escapeInTheFilterField();
    void ctrlFFocusesTheFilter();
    void statusTipOnHover();

private:
    Category *category(int id, const QString &name, const QStringList &items) const;
    QWidget *focused() const { return QApplication::focusWidget(); }
    RunItemListWidget *grid(int category) const { return m_fixture->grid(category); }
    Place place() const;
    void focusIcon(int category, int row);
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void type(const QString &text);
    QStringList started() const;
    bool waitForStarted(const QStringList &names) const;
    int columns(int category) const;

    QTemporaryDir m_dir;
    QString m_script;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<CategoryTree> m_fixture;
};

void TestKeyboardNavigation::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Every start appends the item's name, given as the only argument, to a file.
    m_script = m_dir.filePath("record.sh");
    QFile script(m_script);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(
        QString("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(m_dir.filePath("started")).toUtf8());
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
}

Category *TestKeyboardNavigation::category(int id, const QString &name, const QStringList &items) const
{
    Category *result = makeCategory(id, name, items);
    for (RunItem *item : result->runItems()) {
        item->setFilePath(m_script);
        item->setArguments(item->name());
    }
    return result;
}

void TestKeyboardNavigation::init()
{
    QFile::remove(m_dir.filePath("started"));
    m_window = std::make_unique<MainWindow>();
    m_fixture = std::make_unique<CategoryTree>(
        m_window->treeWidget(),
        QList<Category *>{
            category(1, "Tools",
                     {"Terminal", "Editor", "Calc", "Clock", "Files", "Mixer", "Notes", "Paint", "Shell",
                      "Top", "Viewer", "Zip"}),
            category(2, "Games", {"Chess", "Mines", "Solitaire"}), category(3, "Empty", {}),
            category(4, "Office", {"Writer", "Sheets", "Slides", "Mail", "Draw", "Base", "Reader"})});
    // The controller's wiring of the filter field and of the starts.
    connect(m_window->lineEdit(), &FilterLineEdit::filterChanged, m_window->treeWidget(),
            &IconBoxTreeWidget::updateFilter);
    connect(m_fixture->model, &CategoryItemModel::runItemActivated, this,
            [](RunItem *item) { startRunItem(*item); });
    // Narrow enough that Tools wraps onto three lines, high enough to show every grid whole.
    m_window->resize(200, 640);
    QVERIFY(CategoryTree::show(m_window.get()));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_window->lineEdit()->setFocus();
    QTRY_COMPARE(focused(), m_window->lineEdit());
    QCOMPARE(columns(Tools), 5);
}

void TestKeyboardNavigation::cleanup()
{
    m_fixture.reset();
    m_window.reset();
}

int TestKeyboardNavigation::columns(int category) const
{
    const RunItemListWidget *view = grid(category);
    const int top = view->visualRect(view->model()->index(0, 0)).top();
    int count = 1;
    while (count < view->model()->rowCount() && view->visualRect(view->model()->index(count, 0)).top() == top)
        ++count;
    return count;
}

Place TestKeyboardNavigation::place() const
{
    if (focused() == m_window->lineEdit())
        return {FilterField, -1};
    for (int row = 0; row < m_fixture->model->rowCount(); ++row) {
        if (focused() == grid(row))
            return {row, grid(row)->currentIndex().row()};
    }
    return {-2, -2};
}

void TestKeyboardNavigation::focusIcon(int category, int row)
{
    RunItemListWidget *view = grid(category);
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCOMPARE(focused(), view);
    QCOMPARE(view->currentIndex().row(), row);
}

void TestKeyboardNavigation::press(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = focused();
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

void TestKeyboardNavigation::type(const QString &text)
{
    QCOMPARE(focused(), m_window->lineEdit());
    QTest::keyClicks(focused(), text);
}

QStringList TestKeyboardNavigation::started() const
{
    QFile file(m_dir.filePath("started"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

bool TestKeyboardNavigation::waitForStarted(const QStringList &names) const
{
    return QTest::qWaitFor([&]() { return started() == names; }, 10000);
}

void TestKeyboardNavigation::tabOrder_data()
{
    QTest::addColumn<int>("closed"); // a category the user has closed, or -1
    QTest::addColumn<QList<int>>("forward");
    // From the filter field round to it again; the empty category is never a stop.
    QTest::addRow("all open") << -1 << QList<int>{Tools, Games, Office, FilterField};
    QTest::addRow("Games closed") << Games << QList<int>{Tools, Office, FilterField};
    QTest::addRow("Tools closed") << Tools << QList<int>{Games, Office, FilterField};
}

void TestKeyboardNavigation::tabOrder()
{
    QFETCH(int, closed);
    QFETCH(QList<int>, forward);
    if (closed >= 0)
        m_window->treeWidget()->setExpanded(m_fixture->categoryIndex(closed), false);

    for (int stop : forward) {
        press(Qt::Key_Tab);
        QCOMPARE(place().category, stop);
        // A grid reached with Tab shows its current icon selected, the first one to begin with.
        if (stop >= 0) {
            QCOMPARE(place().row, 0);
            QVERIFY(grid(stop)->selectionModel()->isSelected(grid(stop)->currentIndex()));
        }
    }
    // Backwards: the same stops in the opposite order.
    QList<int> backward(forward.rbegin() + 1, forward.rend());
    backward << FilterField;
    for (int stop : backward) {
        press(Qt::Key_Backtab);
        QCOMPARE(place().category, stop);
    }

    // A grid keeps its current icon while the focus goes round.
    const int first = forward.first();
    focusIcon(first, 2);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(place().category, FilterField);
    press(Qt::Key_Tab);
    QCOMPARE(place().category, first);
    QCOMPARE(place().row, 2);
}

void TestKeyboardNavigation::keysStayInTheGrid_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("started");
    QTest::addRow("Escape") << int(Qt::Key_Escape) << QStringList();
    QTest::addRow("Return") << int(Qt::Key_Return) << QStringList{"Mines"};
    QTest::addRow("Enter") << int(Qt::Key_Enter) << QStringList{"Mines"};
}

void TestKeyboardNavigation::keysStayInTheGrid()
{
    QFETCH(int, key);
    QFETCH(QStringList, started);
    focusIcon(Games, 1);

    press(key);
    // Whatever the key set off from the event loop has happened too.
    QCoreApplication::processEvents();
    QCOMPARE(place().category, Games);
    QCOMPARE(place().row, 1);
    // Still the open row's grid, in its place.
    QCOMPARE(m_window->treeWidget()->indexWidget(m_fixture->gridIndex(Games)), grid(Games));
    QVERIFY(grid(Games)->isVisible());
    // Twice, to be sure that the focus is still where keys do something.
    press(key);
    QCOMPARE(place().category, Games);
    if (started.isEmpty()) {
        // Another start shows that Escape started nothing before it.
        press(Qt::Key_Return);
        QVERIFY2(waitForStarted({"Mines"}), qPrintable(this->started().join(',')));
    } else {
        QVERIFY2(waitForStarted(started + started), qPrintable(this->started().join(',')));
    }
    QVERIFY(m_window->isVisible());
}

void TestKeyboardNavigation::arrows_data()
{
    // Tools: 12 icons in lines of 5 (0-4, 5-9, 10-11); Games: 3; Empty: none; Office: 7 (0-4, 5-6).
    QTest::addColumn<Place>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<Place>("to");
    QTest::addColumn<int>("modifiers");
    const auto row = [](const char *name, Place from, int key, Place to, int modifiers = Qt::NoModifier) {
        QTest::addRow("%s", name) << from << key << to << modifiers;
    };
    row("right", Place{Tools, 0}, Qt::Key_Right, Place{Tools, 1});
    row("right, onto the next line", Place{Tools, 4}, Qt::Key_Right, Place{Tools, 5});
    row("right, past the last icon", Place{Tools, 11}, Qt::Key_Right, Place{Games, 0});
    row("right, at the very end", Place{Office, 6}, Qt::Key_Right, Place{Office, 6});
    row("left", Place{Tools, 5}, Qt::Key_Left, Place{Tools, 4});
    row("left, before the first icon", Place{Games, 0}, Qt::Key_Left, Place{Tools, 11});
    row("left, over the empty category", Place{Office, 0}, Qt::Key_Left, Place{Games, 2});
    row("left, at the very start", Place{Tools, 0}, Qt::Key_Left, Place{Tools, 0});
    row("down", Place{Tools, 1}, Qt::Key_Down, Place{Tools, 6});
    row("down, onto the short last line", Place{Tools, 8}, Qt::Key_Down, Place{Tools, 11});
    row("down, into the next grid", Place{Tools, 11}, Qt::Key_Down, Place{Games, 1});
    row("down, column kept within the next grid", Place{Tools, 10}, Qt::Key_Down, Place{Games, 0});
    row("down, over the empty category", Place{Games, 2}, Qt::Key_Down, Place{Office, 2});
    row("down, at the bottom", Place{Office, 6}, Qt::Key_Down, Place{Office, 6});
    row("keypad down, into the next grid", Place{Tools, 11}, Qt::Key_Down, Place{Games, 1},
        Qt::KeypadModifier);
    row("up", Place{Tools, 7}, Qt::Key_Up, Place{Tools, 2});
    row("up, into the previous grid's last line", Place{Games, 1}, Qt::Key_Up, Place{Tools, 11});
    row("up, past the short last line's end", Place{Games, 2}, Qt::Key_Up, Place{Tools, 11});
    row("up, over the empty category", Place{Office, 3}, Qt::Key_Up, Place{Games, 2});
    row("up, to the filter field", Place{Tools, 3}, Qt::Key_Up, Place{FilterField, -1});
}

void TestKeyboardNavigation::arrows()
{
    QFETCH(Place, from);
    QFETCH(int, key);
    QFETCH(Place, to);
    QFETCH(int, modifiers);
    focusIcon(from.category, from.row);

    press(key, Qt::KeyboardModifiers(modifiers));

    QCOMPARE(place().category, to.category);
    QCOMPARE(place().row, to.row);
    if (to.category >= 0) {
        // The icon reached is the selected one, and only the grid with the focus shows a selection.
        QCOMPARE(grid(to.category)->selectionModel()->selectedIndexes(),
                 QModelIndexList{grid(to.category)->currentIndex()});
        if (to.category != from.category)
            QVERIFY(!grid(from.category)->selectionModel()->hasSelection());
    }
}

void TestKeyboardNavigation::arrowsScrollTheTree()
{
    m_window->resize(200, 220);
    IconBoxTreeWidget *tree = m_window->treeWidget();
    QTRY_VERIFY(tree->verticalScrollBar()->maximum() > 0);
    focusIcon(Tools, 0);

    // Down through every line of every grid, then back up: the current icon is always in sight.
    const QList<Place> path = {{Tools, 5}, {Tools, 10}, {Games, 0}, {Office, 0}, {Office, 5}};
    auto inSight = [&]() {
        RunItemListWidget *view = grid(place().category);
        const QRect cell = view->visualRect(view->currentIndex());
        const QRect shown(view->viewport()->mapTo(tree->viewport(), cell.topLeft()), cell.size());
        return tree->viewport()->rect().contains(shown);
    };
    for (const Place &expected : path) {
        press(Qt::Key_Down);
        QCOMPARE(place().category, expected.category);
        QCOMPARE(place().row, expected.row);
        QVERIFY2(inSight(), qPrintable(QString::number(expected.category)));
    }
    QVERIFY(tree->verticalScrollBar()->value() > 0);
    for (int i = 0; i < path.size(); ++i) {
        press(Qt::Key_Up);
        QVERIFY(inSight());
    }
    QCOMPARE(place().category, Tools);
    QCOMPARE(place().row, 0);
    // On a grid's top line its category's name is in sight as well.
    QVERIFY(tree->visualRect(m_fixture->categoryIndex(Tools)).top() >= 0);
}

void TestKeyboardNavigation::downFromTheFilterField_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<Place>("to");
    QTest::addRow("no filter: the first grid") << "" << Place{Tools, 0};
    QTest::addRow("filter: the first match") << "mine" << Place{Games, 0};
}

void TestKeyboardNavigation::downFromTheFilterField()
{
    QFETCH(QString, filter);
    QFETCH(Place, to);
    type(filter);
    press(Qt::Key_Down);
    QCOMPARE(place().category, to.category);
    QCOMPARE(place().row, to.row);
    // And back up to the filter field, with its text selected to be typed over.
    press(Qt::Key_Up);
    QCOMPARE(place().category, FilterField);
    QCOMPARE(m_window->lineEdit()->selectedText(), filter);
}

void TestKeyboardNavigation::firstMatchIsCurrent_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("name");
    QTest::addRow("in the first category") << "er" << Tools << "Terminal";
    QTest::addRow("first categories without matches") << "mine" << Games << "Mines";
    QTest::addRow("wildcard, in the last category") << "r?a" << Office << "Reader";
}

void TestKeyboardNavigation::firstMatchIsCurrent()
{
    QFETCH(QString, filter);
    QFETCH(int, category);
    QFETCH(QString, name);
    // The user's last place in another grid does not count.
    focusIcon(Office, 4);
    m_window->focusFilter();

    type(filter);
    RunItemListWidget *view = grid(category);
    QCOMPARE(view->currentIndex().row(), 0);
    QCOMPARE(view->currentIndex().data().toString(), name);
    QVERIFY(view->selectionModel()->isSelected(view->currentIndex()));
    for (int row = 0; row < m_fixture->model->rowCount(); ++row) {
        if (row != category)
            QVERIFY2(!grid(row)->selectionModel()->hasSelection(), qPrintable(QString::number(row)));
    }
    QCOMPARE(focused(), m_window->lineEdit());

    // Another pattern moves the mark; none leaves no mark at all.
    type("zzz");
    QVERIFY(!view->selectionModel()->hasSelection());
}

void TestKeyboardNavigation::enterInTheFilterStartsTheFirstMatch_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("name");
    QTest::addRow("first category") << "E"
                                    << "Terminal";
    QTest::addRow("later category") << "sol"
                                    << "Solitaire";
    QTest::addRow("wildcard") << "s*e*s"
                              << "Sheets";
}

void TestKeyboardNavigation::enterInTheFilterStartsTheFirstMatch()
{
    QFETCH(QString, filter);
    QFETCH(QString, name);

    // Nothing matches: Enter starts nothing.
    type("nothing here");
    press(Qt::Key_Enter);
    m_window->lineEdit()->clear();

    type(filter);
    press(Qt::Key_Return);
    QVERIFY2(waitForStarted({name}), qPrintable(started().join(',')));
    // The field keeps the focus and the pattern; Enter again starts the match again.
    QCOMPARE(focused(), m_window->lineEdit());
    QCOMPARE(m_window->lineEdit()->text(), filter);
    press(Qt::Key_Enter);
    QVERIFY2(waitForStarted({name, name}), qPrintable(started().join(',')));
}

void TestKeyboardNavigation::filterOpensAndRestoresCategories()
{
    IconBoxTreeWidget *tree = m_window->treeWidget();
    // The user has closed Tools and Office.
    tree->setExpanded(m_fixture->categoryIndex(Tools), false);
    tree->setExpanded(m_fixture->categoryIndex(Office), false);
    auto states = [&]() {
        QString text;
        for (int row = 0; row < m_fixture->model->rowCount(); ++row) {
            const QModelIndex index = m_fixture->categoryIndex(row);
            text += tree->isRowHidden(row, QModelIndex()) ? 'h' : tree->isExpanded(index) ? 'o' : 'c';
            text += tree->isExpandedByUser(index) ? "+ " : "- ";
        }
        return text;
    };
    QCOMPARE(states(), "c- o+ o+ c- ");

    // Matches in Tools (Editor) and Office (Slides, Draw, Reader): both open; Games and Empty hidden.
    // What the user gave each category is kept.
    type("d");
    QCOMPARE(states(), "o- h+ h+ o- ");
    // Shown open, so the arrows reach the matches.
    press(Qt::Key_Down);
    QCOMPARE(place().category, Tools);
    press(Qt::Key_Down);
    QCOMPARE(place().category, Office);
    QCOMPARE(place().row, 0);
    m_window->focusFilter();
    type("raw");
    QCOMPARE(states(), "h- h+ h+ o- ");

    // Escape clears the filter: every category as the user left it.
    press(Qt::Key_Escape);
    QCOMPARE(m_window->lineEdit()->text(), QString());
    QCOMPARE(states(), "c- o+ o+ c- ");
    QVERIFY(m_window->isVisible());

    // The user's own change while no filter is set is what the next filter keeps aside.
    tree->setExpanded(m_fixture->categoryIndex(Games), false);
    type("ch");
    QCOMPARE(states(), "h- o- h+ h- ");
    m_window->lineEdit()->clear();
    QCOMPARE(states(), "c- c- o+ c- ");
}

void TestKeyboardNavigation::escapeInTheFilterField()
{
    type("mail");
    press(Qt::Key_Escape);
    QCOMPARE(m_window->lineEdit()->text(), QString());
    QVERIFY(m_window->isVisible());
    QCOMPARE(grid(Tools)->model()->rowCount(), 12);

    // On the empty field Escape puts the window away as its close button does: hidden, not closed.
    press(Qt::Key_Escape);
    QTRY_VERIFY(!m_window->isVisible());
    QCOMPARE(m_fixture->model->rowCount(), 4);
}

void TestKeyboardNavigation::ctrlFFocusesTheFilter()
{
    type("zip");
    focusIcon(Tools, 0);
    press(Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(focused(), m_window->lineEdit());
    QCOMPARE(m_window->lineEdit()->selectedText(), "zip");
    // Typing now replaces the old pattern.
    type("calc");
    QCOMPARE(m_window->lineEdit()->text(), "calc");
}

void TestKeyboardNavigation::statusTipOnHover()
{
    RunItemListWidget *view = grid(Games);
    const QRect cell = view->visualRect(view->model()->index(2, 0));
    QTest::mouseMove(view->viewport(), cell.center() + QPoint(1, 0));
    QTest::mouseMove(view->viewport(), cell.center());
    QTRY_COMPARE(m_window->statusBar()->currentMessage(), "Solitaire");
}

QTEST_MAIN(TestKeyboardNavigation)
#include "tst_keyboardnavigation.moc"
