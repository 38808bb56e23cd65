// SPDX-License-Identifier: GPL-3.0-or-later
// A catalogue far larger than the window: the tree keeps grids only near what it shows, and every row
// still has the height of its grid, so that scrolling shows every grid with its icons in the frame
// that brings it into view.
#include "models/CategoryItemModel.h"
#include "store/Category.h"
#include "store/RunItem.h"
#include "widgets/GridPool.h"
#include "widgets/IconBoxTreeWidget.h"
#include "widgets/RunItemListWidget.h"

#include <QBuffer>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

namespace {

constexpr int Categories = 500;

// Each category's items share one colour, told apart from its neighbours'.
QColor colourOf(int category)
{
    return QColor::fromHsv((category * 47) % 360, 255, 120 + (category * 13) % 120);
}

// A solid 32 x 32 icon as the bytes of a PNG file, the way the catalogue stores icons.
QByteArray iconBytes(const QColor &colour)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Category c has 1 + c % 37 items, so that rows differ in height; item names are "Item c-i".
QList<Category *> makeCatalogue()
{
    QList<Category *> categories;
    for (int c = 0; c < Categories; ++c) {
        auto *category = new Category;
        category->setId(c + 1);
        category->setName(QStringLiteral("Category %1").arg(c));
        const QByteArray icon = iconBytes(colourOf(c));
        for (int i = 0; i < 1 + c % 37; ++i) {
            auto *item = new RunItem;
            item->setId(c * 100 + i + 1);
            item->setPosition(i);
            item->setName(QStringLiteral("Item %1-%2").arg(c).arg(i));
            item->setEncodedIcon(icon);
            category->addRunItem(item);
        }
        categories << category;
    }
    return categories;
}

// The tree below a line edit that holds the focus, as in the main window.
struct BigTree
{
    BigTree()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(&field);
        layout->addWidget(&tree);
        window.resize(400, 640);
        tree.setModel(model);
        model->setCategories(makeCatalogue());
        tree.expandAll();
    }

    bool show()
    {
        window.show();
        field.setFocus();
        return QTest::qWaitForWindowExposed(&window);
    }

    QModelIndex gridRow(int row) const { return model->index(0, 0, model->index(row, 0)); }

    int gridCount() const
    {
        int count = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            count += tree.grids()->existingGridAt(row) ? 1 : 0;
        return count;
    }

    // Every grid row that reaches into the viewport: its grid exists, sits in the row, and the viewport
    // as painted right now shows the grid's last icon in its category's colour.
    QStringList faultsInView()
    {
        QStringList faults;
        const QImage painted = tree.viewport()->grab().toImage();
        const QRect area = tree.viewport()->rect();
        int gridsSeen = 0;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QRect cell = tree.visualRect(gridRow(row));
            if (!cell.intersects(area))
                continue;
            ++gridsSeen;
            RunItemListWidget *grid = tree.grids()->existingGridAt(row);
            if (!grid || !grid->isVisible() || grid->geometry() != cell) {
                faults << QStringLiteral("row %1: no grid in its place").arg(row);
                continue;
            }
            if (grid->model()->rowCount() != 1 + row % 37) {
                faults << QStringLiteral("row %1: %2 items shown").arg(row).arg(grid->model()->rowCount());
                continue;
            }
            // The last icon: the first may be the focused grid's current item, painted as selected.
            const QModelIndex last = grid->model()->index(grid->model()->rowCount() - 1, 0);
            const QRect icon = grid->visualRect(last).translated(grid->pos());
            const QPoint probe(icon.center().x(), icon.top() + 8);
            if (!area.contains(probe))
                continue;
            if (painted.pixel(probe) != colourOf(row).rgb()) {
                faults << QStringLiteral("row %1: icon not painted at %2,%3: %4")
                              .arg(row)
                              .arg(probe.x())
                              .arg(probe.y())
                              .arg(painted.pixel(probe), 0, 16);
            }
        }
        if (gridsSeen == 0)
            faults << QStringLiteral("no grid row in view");
        return faults;
    }

    QWidget window;
    QLineEdit field;
    IconBoxTreeWidget tree;
    CategoryItemModel *model = new CategoryItemModel;
};

} // namespace

class TestGridVirtualizer : public QObject
{
    Q_OBJECT

private slots:
    void rowsHaveTheirGridsHeightWithoutGrids();
    void scrollShowsEveryGridWithItsIcons();
    void filterCountsRowsWithoutGrids();
    void focusedGridStaysWhenScrolledAway();
};

void TestGridVirtualizer::rowsHaveTheirGridsHeightWithoutGrids()
{
    BigTree big;
    QVERIFY(big.show());
    const int width = big.tree.viewport()->width();
    for (int row = 0; row < Categories; ++row) {
        const int expected = RunItemListWidget::heightFor(1 + row % 37, width);
        QCOMPARE(big.tree.visualRect(big.gridRow(row)).height(), expected);
    }
    // Only the grids near the viewport exist.
    QVERIFY2(big.gridCount() < 30, qPrintable(QString::number(big.gridCount())));
    QVERIFY(big.gridCount() > 0);
}

void TestGridVirtualizer::scrollShowsEveryGridWithItsIcons()
{
    BigTree big;
    QVERIFY(big.show());
    QScrollBar *bar = big.tree.verticalScrollBar();
    QVERIFY(bar->maximum() > 50 * big.tree.viewport()->height());
    int most = 0;
    // Down by wheel-sized steps and by pages, up again by pages: each view is checked in the very frame
    // that the scroll produced, before any other event runs.
    QList<int> steps;
    for (int value = 0; value < bar->maximum(); value += 97)
        steps << value;
    steps << bar->maximum();
    for (int value = bar->maximum(); value > 0; value -= big.tree.viewport()->height())
        steps << value;
    steps << 0;
    for (const int value : steps) {
        bar->setValue(value);
        const QStringList faults = big.faultsInView();
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("at %1: %2").arg(value).arg(faults.join(", "))));
        most = std::max(most, big.gridCount());
    }
    // Grids far out of sight were given back all along.
    QVERIFY2(most < 40, qPrintable(QString::number(most)));
}

void TestGridVirtualizer::filterCountsRowsWithoutGrids()
{
    BigTree big;
    QVERIFY(big.show());
    // "item *-1" keeps, in every category, the items whose number starts with 1.
    emit big.model->filterChanged(QStringLiteral("item *-1"));
    const int width = big.tree.viewport()->width();
    const auto shown = [](int row) {
        int count = 0;
        for (int i = 0; i < 1 + row % 37; ++i)
            count += QString::number(i).startsWith(u'1') ? 1 : 0;
        return count;
    };
    for (int row = 0; row < Categories; ++row) {
        QCOMPARE(big.model->visibleItemCount(row), shown(row));
        QTRY_COMPARE(big.tree.visualRect(big.gridRow(row)).height(),
                     RunItemListWidget::heightFor(shown(row), width));
    }
    // A grid made after the pattern came shows what its row was counted with.
    QScrollBar *bar = big.tree.verticalScrollBar();
    bar->setValue(bar->maximum());
    RunItemListWidget *last = big.tree.grids()->existingGridAt(Categories - 1);
    QVERIFY(last);
    QCOMPARE(last->model()->rowCount(), shown(Categories - 1));
    // An item added to a row without a grid changes that row's height.
    QVERIFY2(!big.tree.grids()->existingGridAt(0), qPrintable(QString::number(big.gridCount())));
    Category *first = big.model->categories().first();
    for (int i = 0; i < 20; ++i) {
        auto *item = new RunItem;
        item->setName(QStringLiteral("Item 0-1%1").arg(i));
        big.model->addRunItemToCategory(item, first);
    }
    QCOMPARE(big.model->visibleItemCount(0), 20);
    QTRY_COMPARE(big.tree.visualRect(big.gridRow(0)).height(), RunItemListWidget::heightFor(20, width));
}

void TestGridVirtualizer::focusedGridStaysWhenScrolledAway()
{
    BigTree big;
    QVERIFY(big.show());
    big.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&big.window));
    QPointer<RunItemListWidget> grid = big.tree.grids()->existingGridAt(1);
    QVERIFY(grid);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTRY_VERIFY(grid->hasFocus());
    QScrollBar *bar = big.tree.verticalScrollBar();
    bar->setValue(bar->maximum());
    QVERIFY(big.tree.grids()->existingGridAt(Categories - 1));
    QVERIFY(grid);
    QVERIFY(grid->hasFocus());
    QCOMPARE(grid->currentIndex().row(), 0);
    // An unfocused grid as far away is gone.
    QVERIFY(!big.tree.grids()->existingGridAt(2));
    bar->setValue(0);
    QCOMPARE(big.tree.grids()->existingGridAt(1), grid.data());
    const QStringList faults = big.faultsInView();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(", ")));
}

QTEST_MAIN(TestGridVirtualizer)
#include "tst_gridvirtualizer.moc"
