// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/RunItemListModel.h"
#include "models/RunItemMimePayload.h"
#include "models/WildcardFilterProxyModel.h"
#include "store/Category.h"
#include "store/RunItem.h"
#include "widgets/GridCell.h"
#include "widgets/IconDelegate.h"
#include "widgets/RunItemListWidget.h"

#include <QDrag>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// A grid inside a parent of a given width, showing a real category through the filter proxy.
struct GridFixture
{
    // Items get ids from 1, positions from 0 and names "Item 0", "Item 1" and so on. The grid
    // parents both models, so deleting the grid removes them.
    explicit GridFixture(int itemCount, int parentWidth = 300)
    {
        category.setId(3);
        for (int i = 0; i < itemCount; ++i) {
            auto *item = new RunItem;
            item->setId(i + 1);
            item->setPosition(i);
            item->setName(QStringLiteral("Item %1").arg(i));
            category.addRunItem(item);
        }
        parent.resize(parentWidth, 400);
        grid = new RunItemListWidget(&parent);
        model = new RunItemListModel(&category, grid);
        proxy = new WildcardFilterProxyModel(grid);
        // Dynamic sort and filter is off, so the proxy changes only when the test sets a filter,
        // not when the source model changes.
        proxy->setDynamicSortFilter(false);
        proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
        proxy->setSourceModel(model);
        grid->setModel(proxy);
    }

    // The grid is sized once explicitly. The function then waits until the window is exposed and
    // the grid has grown to its size hint.
    bool show()
    {
        parent.show();
        grid->updateSize();
        return QTest::qWaitForWindowExposed(&parent) && QTest::qWaitFor([this] { return fitted(); });
    }
    // The grid has taken in its items: as high as they need (it refits from the event loop).
    bool fitted() const { return grid->height() == grid->sizeHint().height(); }
    // Returns the centre of a proxy row's cell in viewport coordinates, which is where the mouse
    // helpers below press.
    QPoint centerOf(int row) const { return grid->visualRect(proxy->index(row, 0)).center(); }

    // It is declared before parent, so it outlives the grid and models that parent deletes when
    // the fixture is destroyed.
    Category category;
    QWidget parent;
    RunItemListWidget *grid = nullptr;
    RunItemListModel *model = nullptr;
    WildcardFilterProxyModel *proxy = nullptr;
};

// The drags a view has started: each QDrag is created as the view's child and deleted later, so they
// stay countable as long as no event loop runs.
int dragsOf(const QObject *view)
{
    // Only direct children are counted, so any QDrag objects owned elsewhere are left out.
    return int(view->findChildren<QDrag *>(QString(), Qt::FindDirectChildrenOnly).count());
}

// Exists only to make IconDelegate's protected drawFocus callable from a test.
class FocusPainter : public IconDelegate
{
public:
    FocusPainter() : IconDelegate(nullptr) {}
    using IconDelegate::drawFocus;
};

// A drop as the window system delivers it: enter, move and drop at one point.
bool dropAt(QWidget *viewport, const QPoint &position, const QMimeData *mime)
{
    // Each of the three events offers both copy and move and asks for move. The result is whether
    // the grid accepted the final drop.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(position, offered, mime, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(position, offered, mime, Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(position, offered, mime, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}

// Reads the category's own order, so it shows what a drop did to the stored items, not to the
// view.
QStringList namesInOrder(const Category &category)
{
    QStringList names;
    for (const RunItem *item : category.runItems())
        names << item->name();
    return names;
}

// The button that caused the move is NoButton, because moving changes no button. Buttons held down
// are passed separately.
void sendMove(QWidget *viewport, const QPoint &position, Qt::MouseButtons buttons)
{
    QMouseEvent move(QEvent::MouseMove, position, viewport->mapToGlobal(position), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

} // namespace

class TestRunItemListWidget : public QObject
{
    Q_OBJECT

private slots:
    void settings();
    void sizeHint_data();
    void sizeHint();
    void sizeHintWithoutParent();
    void sizeHintWithNames_data();
    void sizeHintWithNames();
    void namesFollowTheFont();
    void dropBetweenLabelledCells_data();
    void dropBetweenLabelledCells();
    void refitsToWhatTheFilterShows();
    void resizeReportsSizeHint();
    void rightClick();
    void deleteKey_data();
    void deleteKey();
    void focusLossClearsSelection();
    void dragStart();
    void focusFrameSitsOnTheIcon();
    void missingFilesAreDimmed();
};

void TestRunItemListWidget::settings()
{
    RunItemListWidget grid(nullptr);
    QCOMPARE(grid.viewMode(), QListView::IconMode);
    QVERIFY(grid.isWrapping());
    QCOMPARE(grid.flow(), QListView::LeftToRight);
    QCOMPARE(grid.iconSize(), QSize(32, 32));
    // The 36 by 36 cell holds a 32 by 32 icon with 2 pixels on each side.
    QCOMPARE(grid.gridSize(), QSize(36, 36));
    QCOMPARE(grid.spacing(), 0);
    QVERIFY(grid.dragEnabled());
    QVERIFY(grid.dragDropOverwriteMode());
    QCOMPARE(grid.movement(), QListView::Snap);
    QVERIFY(grid.acceptDrops());
    QVERIFY(grid.showDropIndicator());
    QCOMPARE(grid.defaultDropAction(), Qt::MoveAction);
    QCOMPARE(grid.resizeMode(), QListView::Adjust);
    QCOMPARE(grid.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(grid.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(grid.uniformItemSizes());
    QVERIFY(grid.hasMouseTracking());
    auto *delegate = qobject_cast<IconDelegate *>(grid.itemDelegate());
    QVERIFY(delegate);
    QCOMPARE(delegate->parent(), &grid);
    QCOMPARE(grid.selectionMode(), QAbstractItemView::SingleSelection);
}

// At most (width - 4) / 36 cells fit on a line. For example, a width of 76 fits 2 cells, so 3
// items take two rows: 2 * 36 + 4 = 76. Parents 4, 3 or 0 wide still give a single row of 40 high.
void TestRunItemListWidget::sizeHint_data()
{
    QTest::addColumn<int>("parentWidth");
    QTest::addColumn<int>("items");
    QTest::addColumn<QSize>("expected");
    QTest::addRow("two rows") << 300 << 10 << QSize(300, 76);
    QTest::addRow("one full row") << 300 << 8 << QSize(300, 40);
    QTest::addRow("exactly fits") << 40 << 1 << QSize(40, 40);
    QTest::addRow("just over") << 76 << 3 << QSize(76, 76);
    QTest::addRow("empty") << 300 << 0 << QSize(300, 40);
    QTest::addRow("parent 4 wide") << 4 << 20 << QSize(4, 40);
    QTest::addRow("parent 3 wide") << 3 << 20 << QSize(3, 40);
    QTest::addRow("parent without width") << 0 << 20 << QSize(0, 40);
}

void TestRunItemListWidget::sizeHint()
{
    QFETCH(int, parentWidth);
    QFETCH(int, items);
    QFETCH(QSize, expected);
    GridFixture f(items, parentWidth);
    // The grid's own width does not count, only its parent's.
    f.grid->resize(1000, 10);
    QCOMPARE(f.grid->sizeHint(), expected);
}

void TestRunItemListWidget::sizeHintWithoutParent()
{
    GridFixture f(10);
    // Without a parent the hint falls back to 256 by 192. Once detached, the parent no longer
    // deletes the grid, so the unique_ptr takes ownership of it.
    f.grid->setParent(nullptr);
    std::unique_ptr<RunItemListWidget> orphan(f.grid);
    QCOMPARE(orphan->sizeHint(), QSize(256, 192));
}

void TestRunItemListWidget::sizeHintWithNames_data()
{
    // The parent's width in whole cells plus a rest, since only whole cells fit on a line.
    QTest::addColumn<int>("cellsPerLine");
    // For example, 4 cells with a rest of -1 leaves room for only 3 cells, so 4 items wrap onto 2
    // rows. With 0 cells and a rest of 20, each of the 3 items takes a line of its own.
    QTest::addColumn<int>("rest");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("rows");
    QTest::addRow("one line, exactly full") << 4 << 0 << 4 << 1;
    QTest::addRow("one more wraps") << 4 << 0 << 5 << 2;
    QTest::addRow("a rest short of a cell") << 4 << -1 << 4 << 2;
    QTest::addRow("a rest of most of a cell") << 3 << 60 << 4 << 2;
    QTest::addRow("three lines") << 5 << 10 << 11 << 3;
    QTest::addRow("empty") << 4 << 0 << 0 << 1;
    QTest::addRow("narrower than a cell") << 0 << 20 << 3 << 3;
}

void TestRunItemListWidget::sizeHintWithNames()
{
    QFETCH(int, cellsPerLine);
    QFETCH(int, rest);
    QFETCH(int, items);
    QFETCH(int, rows);
    GridFixture f(items);
    f.grid->setNamesShown(true);
    const QSize cell = f.grid->gridSize();
    // Room for the icon and two lines of the name under it, a dozen characters wide.
    const QFontMetrics metrics = f.grid->fontMetrics();
    QCOMPARE(cell, GridCell::withNames(metrics));
    QVERIFY(cell.height() >= 32 + 2 * metrics.height());
    QVERIFY(cell.width() >= metrics.horizontalAdvance(QStringLiteral("Calculator")));
    QVERIFY(cell.width() > 36 && cell.height() > 36);

    // The extra 4 matches the margin in the icon-only sizes. The rest then decides whether one
    // more cell fits.
    const int width = cellsPerLine * cell.width() + 4 + rest;
    f.parent.resize(width, 400);
    f.grid->resize(1000, 10);
    QCOMPARE(f.grid->sizeHint(), QSize(width, rows * cell.height() + 4));

    // Back to the icon-only grid.
    f.grid->setNamesShown(false);
    QCOMPARE(f.grid->gridSize(), QSize(36, 36));
    // The icon-only height comes from heightFor with its default cell and the same parent width.
    QCOMPARE(f.grid->sizeHint().height(), RunItemListWidget::heightFor(items, width));
}

void TestRunItemListWidget::namesFollowTheFont()
{
    GridFixture f(10);
    QVERIFY(f.show());
    // On a visible grid the height refits at once, while the item layout follows later, which is
    // why the next check retries.
    f.grid->setNamesShown(true);
    const QSize small = f.grid->gridSize();
    QCOMPARE(f.grid->height(), f.grid->sizeHint().height());
    // A grid on screen lays its items out again: each fills its larger cell.
    QTRY_COMPARE(f.grid->visualRect(f.proxy->index(1, 0)), QRect(QPoint(small.width(), 0), small));

    QFont large = f.parent.font();
    large.setPointSizeF(large.pointSizeF() * 2);
    // Doubling the font grows the named cell, because GridCell::withNames is derived from the font
    // metrics.
    f.parent.setFont(large); // the grid inherits it, as it inherits the tree's
    QVERIFY(f.grid->gridSize().width() > small.width());
    QVERIFY(f.grid->gridSize().height() > small.height());
    QCOMPARE(f.grid->gridSize(), GridCell::withNames(QFontMetrics(large)));
    // Re-fitted to the larger cells at once.
    QCOMPARE(f.grid->height(), f.grid->sizeHint().height());
    QTRY_COMPARE(f.grid->visualRect(f.proxy->index(0, 0)).size(), f.grid->gridSize());
}

void TestRunItemListWidget::dropBetweenLabelledCells_data()
{
    // Items 0 1 2 over 3 4, three cells to a line. Item 4 is dropped a pixel to either side of a border
    // between cells: the point lies in a position (x, y) counted in cells, plus pixels.
    QTest::addColumn<QPointF>("cells");
    QTest::addColumn<QPoint>("pixels");
    QTest::addColumn<QList<int>>("expected");
    QTest::addRow("end of 1") << QPointF(2, 0.5) << QPoint(-1, 0) << QList<int>{0, 4, 1, 2, 3};
    QTest::addRow("start of 2") << QPointF(2, 0.5) << QPoint(0, 0) << QList<int>{0, 1, 4, 2, 3};
    QTest::addRow("foot of 1") << QPointF(1.5, 1) << QPoint(0, -1) << QList<int>{0, 4, 1, 2, 3};
    QTest::addRow("head of 3") << QPointF(0.5, 1) << QPoint(0, 0) << QList<int>{0, 1, 2, 4, 3};
}

void TestRunItemListWidget::dropBetweenLabelledCells()
{
    QFETCH(QPointF, cells);
    QFETCH(QPoint, pixels);
    QFETCH(QList<int>, expected);
    GridFixture f(5);
    f.grid->setNamesShown(true);
    const QSize cell = f.grid->gridSize();
    // Three named cells plus the 4-pixel margin fit exactly on one line, so items 3 and 4 wrap to
    // the second line.
    f.parent.resize(3 * cell.width() + 4, 400);
    QVERIFY(f.show());
    QCOMPARE(f.grid->visualRect(f.proxy->index(3, 0)).topLeft(), QPoint(0, cell.height()));

    // The mime data is built from the source model for item 4, the last item, which sits second on
    // the lower line.
    std::unique_ptr<QMimeData> mime(f.model->mimeData({f.model->index(4, 0)}));
    // For example, "end of 1" gives x = 2 cell widths minus 1 and y = half a cell height, which
    // falls inside item 1's cell on the top line.
    const QPoint position(int(cells.x() * cell.width()) + pixels.x(),
                          int(cells.y() * cell.height()) + pixels.y());
    QVERIFY(dropAt(f.grid->viewport(), position, mime.get()));
    QStringList names;
    for (const int i : expected)
        names << QStringLiteral("Item %1").arg(i);
    QCOMPARE(namesInOrder(f.category), names);
}

void TestRunItemListWidget::refitsToWhatTheFilterShows()
{
    GridFixture f(10);
    QVERIFY(f.show());
    // Ten items at 8 a line take two rows: 2 * 36 + 4 = 76. Once the filter hides everything, the
    // grid shrinks to one empty row of 40.
    QCOMPARE(f.grid->height(), 76);

    f.proxy->setFilterWildcard("no such item");
    QTRY_COMPARE(f.grid->height(), 40);
    f.proxy->setFilterWildcard("");
    QTRY_COMPARE(f.grid->height(), 76);
}

void TestRunItemListWidget::resizeReportsSizeHint()
{
    GridFixture f(10);
    QVERIFY(f.show());
    QSignalSpy resized(f.grid, &RunItemListWidget::resized);

    f.parent.resize(150, 400); // 10 x 36 over 146: three rows
    f.grid->updateSize();
    // Computing it out: (150 - 4) / 36 = 4 cells per line, and 10 items take 3 rows, so the height
    // is 3 * 36 + 4 = 112.
    QCOMPARE(f.grid->size(), QSize(150, 112));
    QCOMPARE(resized.count(), 1);
    QCOMPARE(resized.at(0).at(0).value<RunItemListWidget *>(), f.grid);
    QCOMPARE(resized.at(0).at(1).toSize(), QSize(150, 112));

    // Nothing to re-fit: no resize, no report.
    f.grid->updateSize();
    QCOMPARE(resized.count(), 1);
}

void TestRunItemListWidget::rightClick()
{
    GridFixture f(6);
    // Renaming item 4 makes it the only match for "calc". It therefore becomes proxy row 0 and the
    // only cell on screen.
    f.category.runItemAt(4)->setName("Calculator");
    QVERIFY(f.show());
    f.proxy->setFilterWildcard("calc");
    QTRY_VERIFY(f.fitted());
    QSignalSpy clicked(f.grid, &RunItemListWidget::rightClicked);

    // With a single cell showing, (200, 30) lands on empty space, so no signal is sent.
    QTest::mouseClick(f.grid->viewport(), Qt::RightButton, {}, QPoint(200, 30));
    QCOMPARE(clicked.count(), 0);
    QTest::mouseClick(f.grid->viewport(), Qt::RightButton, {}, f.centerOf(0));
    QCOMPARE(clicked.count(), 1);
    const auto index = clicked.at(0).at(0).value<QModelIndex>();
    QCOMPARE(index.model(), f.proxy);
    // The signal carries a proxy index, and mapping it back reaches the renamed source row 4.
    QCOMPARE(f.proxy->mapToSource(index).row(), 4);
    QCOMPARE(clicked.at(0).at(1).value<RunItemListWidget *>(), f.grid);
    // A left click reports nothing.
    QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {}, f.centerOf(0));
    QCOMPARE(clicked.count(), 1);
}

void TestRunItemListWidget::deleteKey_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addRow("plain") << Qt::KeyboardModifiers();
    QTest::addRow("shift") << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::addRow("control") << Qt::KeyboardModifiers(Qt::ControlModifier);
}

void TestRunItemListWidget::deleteKey()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    GridFixture f(3);
    QVERIFY(f.show());
    QSignalSpy requested(f.grid, &RunItemListWidget::requestingDeleteRunItem);

    // With nothing selected, Delete asks for nothing, whatever the modifiers.
    QTest::keyRelease(f.grid, Qt::Key_Delete, modifiers);
    QCOMPARE(requested.count(), 0);

    f.grid->selectionModel()->select(f.proxy->index(1, 0), QItemSelectionModel::ClearAndSelect);
    // Only Delete counts. Backspace does nothing even with an item selected.
    QTest::keyRelease(f.grid, Qt::Key_Backspace, modifiers);
    QCOMPARE(requested.count(), 0);
    QTest::keyRelease(f.grid, Qt::Key_Delete, modifiers);
    QCOMPARE(requested.count(), 1);
    QCOMPARE(requested.at(0).at(0).value<QModelIndex>(), f.proxy->index(1, 0));
    QCOMPARE(requested.at(0).at(1).value<RunItemListWidget *>(), f.grid);
}

void TestRunItemListWidget::focusLossClearsSelection()
{
    GridFixture f(3);
    QVERIFY(f.show());
    f.grid->selectionModel()->select(f.proxy->index(2, 0), QItemSelectionModel::ClearAndSelect);
    QVERIFY(f.grid->selectionModel()->hasSelection());

    // The focus event is sent directly, so no real change of focus is needed to clear the
    // selection.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(f.grid, &focusOut);
    QVERIFY(!f.grid->selectionModel()->hasSelection());
}

void TestRunItemListWidget::dragStart()
{
    GridFixture f(3);
    QVERIFY(f.show());
    QWidget *viewport = f.grid->viewport();
    const int distance = QApplication::startDragDistance();
    const QPoint start = f.centerOf(1);

    // The press at (0, 0) lies on the first item but stands for "no drag candidate".
    QVERIFY(f.grid->indexAt(QPoint(0, 0)).isValid());
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(0, 0));
    // The move goes past the start distance from the origin, yet no drag starts.
    sendMove(viewport, QPoint(distance + 5, 0), Qt::LeftButton);
    QCOMPARE(dragsOf(f.grid), 0);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(distance + 5, 0));

    // Short of the start distance nothing happens; at it, one drag.
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    sendMove(viewport, start + QPoint(1, 0), Qt::LeftButton);
    QCOMPARE(dragsOf(f.grid), 0);
    // The offset (distance - 1, 1) has a Manhattan length of exactly distance, so it reaches the
    // threshold and one drag starts.
    sendMove(viewport, start + QPoint(distance - 1, 1), Qt::LeftButton);
    QCOMPARE(dragsOf(f.grid), 1);
    // Once that drag is over (the button was released during it), hovering starts no other drag.
    sendMove(viewport, start + QPoint(distance + 6, 2), Qt::NoButton);
    sendMove(viewport, start + QPoint(distance + 9, 3), Qt::NoButton);
    QCOMPARE(dragsOf(f.grid), 1);
}

void TestRunItemListWidget::focusFrameSitsOnTheIcon()
{
    FocusPainter delegate;
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QStyleOptionViewItem option;
    option.state = QStyle::State_HasFocus | QStyle::State_Enabled;
    option.palette.setColor(QPalette::Highlight, Qt::black);
    option.palette.setColor(QPalette::Window, Qt::white);
    {
        QPainter painter(&image);
        // The expected painted box ends at y = 59, just above the caption's top at 60, and starts
        // at the caption's left edge.
        delegate.drawFocus(&painter, option, QRect(20, 60, 30, 12)); // the caption's rectangle
    }
    QRect painted;
    // Builds the bounding box of every pixel that has any alpha, which is everything drawFocus
    // painted.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)))
                painted |= QRect(x, y, 1, 1);
    QCOMPARE(painted, QRect(20, 25, 35, 35));
}

void TestRunItemListWidget::missingFilesAreDimmed()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    GridFixture f(2);
    QPixmap red(32, 32);
    red.fill(Qt::red);
    const QString present = dir.filePath("present.txt");
    QFile file(present);
    // Opening for writing creates the file, so only gone.txt is missing from disk.
    QVERIFY(file.open(QIODevice::WriteOnly));
    f.category.runItemAt(0)->setFilePath(present);
    f.category.runItemAt(1)->setFilePath(dir.filePath("gone.txt"));
    for (RunItem *item : f.category.runItems())
        item->setIcon(red);
    QVERIFY(f.show());
    // Neither selected: a selected icon is tinted.
    f.grid->selectionModel()->clear();

    // Asked where its items are, an icon view places them at once rather than from its timer, so that
    // the picture shows them there.
    const QList<QRect> cells{f.grid->visualRect(f.proxy->index(0, 0)),
                             f.grid->visualRect(f.proxy->index(1, 0))};
    const QImage shot = f.grid->viewport()->grab().toImage();
    const auto iconCentre = [&](int row) {
        const QRect &cell = cells.at(row);
        // Samples 18 pixels below the cell's top, in the middle of the cell, where both icons are
        // painted.
        return shot.pixelColor(cell.center().x(), cell.top() + 18);
    };
    const QColor base = f.grid->palette().color(QPalette::Base);
    const QColor shown = iconCentre(0);
    const QColor dimmed = iconCentre(1);
    QCOMPARE(shown, QColor(Qt::red));
    // The missing item's icon lets the grid's background show through.
    const auto expected = [&](int red, int background) {
        // Alpha blending mixes the icon and the background by MissingOpacity. On a white base, the
        // red channel stays 255 while green and blue fall to 255 * (1 - MissingOpacity).
        return qRound(red * IconDelegate::MissingOpacity + background * (1 - IconDelegate::MissingOpacity));
    };
    // Each channel may differ by up to 2 to absorb rounding in the blend. On failure, the colour
    // that was actually seen is printed.
    QVERIFY2(qAbs(dimmed.red() - expected(255, base.red())) <= 2 &&
                 qAbs(dimmed.green() - expected(0, base.green())) <= 2 &&
                 qAbs(dimmed.blue() - expected(0, base.blue())) <= 2,
             qPrintable(dimmed.name()));
}

QTEST_MAIN(TestRunItemListWidget)
#include "tst_runitemlistwidget.moc"
