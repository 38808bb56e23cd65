// SPDX-License-Identifier: GPL-3.0-or-later
// The cells of a grid that shows names: their size, the name's lines, and what a real grid paints.
#include "models/RunItemListModel.h"
#include "store/Category.h"
#include "store/RunItem.h"
#include "widgets/GridCell.h"
#include "widgets/RunItemListWidget.h"

#include <QSortFilterProxyModel>
#include <QtTest>

namespace {

// Whether a row of `image` inside `columns` holds a pixel much darker than the background.
bool hasInk(const QImage &image, int y, int left, int right)
{
    for (int x = left; x < right; ++x) {
        if (qGray(image.pixel(x, y)) < 128)
            return true;
    }
    return false;
}

} // namespace

class TestGridCell : public QObject
{
    Q_OBJECT

private slots:
    void nameLines_data();
    void nameLines();
    void gridPaintsTwoLinesUnderTheIcon();
};

void TestGridCell::nameLines_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected"); // empty: elided, checked by its properties
    QTest::addRow("short") << "Mail" << QStringList{"Mail"};
    QTest::addRow("two words, two lines") << "Terminal Emulator" << QStringList{"Terminal", "Emulator"};
    QTest::addRow("spaces collapse") << "  Mail \n" << QStringList{"Mail"};
    QTest::addRow("too long for two lines") << "GNU Image Manipulation Program 2.10" << QStringList();
    QTest::addRow("one long word") << "org.example.SystemMonitorExtended.desktop" << QStringList();
}

void TestGridCell::nameLines()
{
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    const QFont font;
    const QFontMetrics metrics(font);
    const int width = GridCell::nameRect(QRect(QPoint(), GridCell::withNames(metrics))).width();
    const QStringList lines = GridCell::nameLines(name, font, width);
    QVERIFY(!lines.isEmpty() && lines.size() <= 2);
    for (const QString &line : lines)
        QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
    if (!expected.isEmpty()) {
        QCOMPARE(lines, expected);
        return;
    }
    // The middle gives way: the start and the end stay.
    const QString joined = lines.join(QString());
    QCOMPARE(joined.count(QChar(0x2026)), 1);
    QVERIFY2(joined.startsWith(name.left(3)), qPrintable(joined));
    QVERIFY2(joined.endsWith(name.right(3)), qPrintable(joined));
    // The room of both lines is used.
    QCOMPARE(lines.size(), 2);
}

void TestGridCell::gridPaintsTwoLinesUnderTheIcon()
{
    Category category;
    category.setId(1);
    auto *item = new RunItem;
    item->setId(1);
    item->setName(QStringLiteral("Terminal Emulator"));
    category.addRunItem(item);
    QWidget parent;
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    parent.setPalette(palette);
    auto *grid = new RunItemListWidget(&parent);
    auto *model = new RunItemListModel(&category, grid);
    auto *proxy = new QSortFilterProxyModel(grid);
    proxy->setSourceModel(model);
    grid->setModel(proxy);
    grid->setNamesShown(true);
    parent.resize(300, 200);
    parent.show();
    grid->updateSize();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));

    // Asked where its item is, the icon view places its items at once rather than from its timer, so
    // that the picture shows them there.
    const QRect cell = grid->visualRect(proxy->index(0, 0));
    QCOMPARE(cell.size(), grid->gridSize());
    const QImage image = grid->viewport()->grab().toImage();
    const QRect name = GridCell::nameRect(cell);
    const int lineHeight = grid->fontMetrics().height();
    auto inkIn = [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y) {
            if (hasInk(image, y, name.left(), name.right()))
                return true;
        }
        return false;
    };
    QVERIFY(inkIn(name.top(), name.top() + lineHeight));
    QVERIFY(inkIn(name.top() + lineHeight, name.top() + 2 * lineHeight));
    // Nothing of the name beside or over the icon: the area left of the icon stays blank.
    const QRect icon = GridCell::iconRect(cell);
    for (int y = icon.top(); y <= icon.bottom(); ++y)
        QVERIFY(!hasInk(image, y, cell.left(), icon.left()));
}

QTEST_MAIN(TestGridCell)
#include "tst_gridcell.moc"
