// SPDX-License-Identifier: GPL-3.0-or-later
// Run-item icons drawn at the density of the screen: from their source when it is still there, from
// the stored image otherwise, and through a real grid. Runs at the scale factor QT_SCALE_FACTOR gives
// (2 unless set; CTest runs it at 1.5 too).
#include "icons/extractIcon.h"
#include "models/RunItemIcon.h"
#include "models/RunItemListModel.h"
#include "store/Category.h"
#include "store/RunItem.h"
#include "widgets/RunItemListWidget.h"

#include <QApplication>
#include <QImageReader>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QStyleOption>
#include <QtTest>

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(PEXO_TEST_DATA_DIR "/icons/") + name;
}

// The pixels alone, whatever density the image is meant for.
QImage premultiplied(const QImage &image)
{
    QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    pixels.setDevicePixelRatio(1.0);
    return pixels;
}

// The source drawn at `side` pixels by Qt's own readers: an icon file's image of that size (or its
// largest scaled down smoothly), or a drawing rendered at that size.
QImage sourceAt(const QString &file, int side)
{
    QImageReader probe(file);
    if (probe.format() == "ico") {
        QImage largest;
        for (int i = 0; i < probe.imageCount(); ++i) {
            QImageReader reader(file);
            reader.jumpToImage(i);
            const QImage image = reader.read();
            if (image.width() == side)
                return premultiplied(image);
            if (image.width() > largest.width())
                largest = image;
        }
        return premultiplied(largest).scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QImageReader reader(file);
    reader.setScaledSize(QSize(side, side));
    return premultiplied(reader.read());
}

// Whether `image` holds `reference` at `origin`, looking at the reference's opaque pixels only (the
// others show the background through) and at its upper three quarters: in a 36 x 36 cell the caption
// reaches into the icon's lowest lines.
bool holdsAt(const QImage &image, const QImage &reference, QPoint origin)
{
    for (int y = 0; y < reference.height() * 3 / 4; ++y) {
        for (int x = 0; x < reference.width(); ++x) {
            const QRgb wanted = reference.pixel(x, y);
            if (qAlpha(wanted) == 255 && image.pixel(origin.x() + x, origin.y() + y) != wanted)
                return false;
        }
    }
    return true;
}

} // namespace

class TestRunItemIcon : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drawnFromTheSource_data();
    void drawnFromTheSource();
    void storedImageWhenTheSourceIsGone();
    void otherModesLookAsTheStyleMakesThem_data();
    void otherModesLookAsTheStyleMakesThem();
    void gridPaintsAtTheScreensRatio();
};

void TestRunItemIcon::initTestCase()
{
    QIcon::setThemeSearchPaths({fixture("theme")});
    QIcon::setThemeName("pexo-test");
}

void TestRunItemIcon::drawnFromTheSource_data()
{
    QTest::addColumn<QString>("source");    // a fixture file, or a theme icon's name
    QTest::addColumn<QString>("reference"); // the fixture file that shows the picture at this ratio
    QTest::addColumn<qreal>("ratio");
    QTest::addRow("drawing at 2") << fixture("stripes.svg") << "stripes.svg" << 2.0;
    QTest::addRow("drawing at 1.5") << fixture("stripes.svg") << "stripes.svg" << 1.5;
    QTest::addRow("drawing at 1") << fixture("stripes.svg") << "stripes.svg" << 1.0;
    QTest::addRow("icon file at 2") << fixture("ratios.ico") << "ratios.ico" << 2.0;
    QTest::addRow("icon file at 1") << fixture("ratios.ico") << "ratios.ico" << 1.0;
    // The theme draws this icon apart at 32 and at 64 pixels.
    QTest::addRow("theme icon at 2") << "pexo-ratio-icon"
                                     << "theme/pexo-test/64x64/apps/pexo-ratio-icon.png" << 2.0;
    QTest::addRow("theme icon at 1") << "pexo-ratio-icon"
                                     << "theme/pexo-test/32x32/apps/pexo-ratio-icon.png" << 1.0;
}

void TestRunItemIcon::drawnFromTheSource()
{
    QFETCH(QString, source);
    QFETCH(QString, reference);
    QFETCH(qreal, ratio);
    const QString location = source + QStringLiteral(":0");
    // What the catalogue keeps for such an item.
    const QPixmap stored = extractIcon(source, 0, StoredIconRatio);
    QCOMPARE(stored.size(), QSize(64, 64));
    QCOMPARE(stored.deviceIndependentSize(), QSizeF(32, 32));

    const int side = qRound(32 * ratio);
    const QImage expected = sourceAt(fixture(reference), side);
    QCOMPARE(expected.size(), QSize(side, side));
    const QPixmap drawn = RunItemIcon::pixmap(stored, location, ratio);
    QCOMPARE(drawn.size(), QSize(side, side));
    QCOMPARE(drawn.devicePixelRatio(), ratio);
    QCOMPARE(premultiplied(drawn.toImage()), expected);
    // Once drawn, the same pixels come from the cache.
    QCOMPARE(RunItemIcon::pixmap(stored, location, ratio).cacheKey(), drawn.cacheKey());
}

void TestRunItemIcon::storedImageWhenTheSourceIsGone()
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("gone.svg"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("stripes.svg")), copy));
    const QPixmap stored = extractIcon(copy, 0, StoredIconRatio);
    QVERIFY(QFile::remove(copy));
    const QString location = copy + QStringLiteral(":0");

    // At its own density the stored image is the icon.
    QCOMPARE(RunItemIcon::pixmap(stored, location, 2.0).cacheKey(), stored.cacheKey());
    // Elsewhere it is scaled smoothly, still drawn at 32 x 32.
    const QPixmap smaller = RunItemIcon::pixmap(stored, location, 1.0);
    QCOMPARE(smaller.size(), QSize(32, 32));
    QCOMPARE(smaller.deviceIndependentSize(), QSizeF(32, 32));
    QCOMPARE(premultiplied(smaller.toImage()),
             premultiplied(stored.toImage().scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation)));

    // A 32 x 32 icon of an older catalogue keeps working at every density.
    QImage old(32, 32, QImage::Format_ARGB32_Premultiplied);
    old.fill(QColor(200, 40, 40));
    // Scaling it up would add no detail: it is drawn as it is, at 32 x 32.
    const QPixmap oldIcon = QPixmap::fromImage(old);
    const QPixmap larger = RunItemIcon::pixmap(oldIcon, QString(), 2.0);
    QCOMPARE(larger.cacheKey(), oldIcon.cacheKey());
    QCOMPARE(larger.deviceIndependentSize(), QSizeF(32, 32));
    const QPixmap same = RunItemIcon::pixmap(QPixmap::fromImage(old), QString(), 1.0);
    QCOMPARE(premultiplied(same.toImage()), old);
}

void TestRunItemIcon::otherModesLookAsTheStyleMakesThem_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<qreal>("ratio");
    QTest::addRow("disabled at 1") << int(QIcon::Disabled) << 1.0;
    QTest::addRow("disabled at 2") << int(QIcon::Disabled) << 2.0;
    QTest::addRow("selected at 2") << int(QIcon::Selected) << 2.0;
    QTest::addRow("active at 2") << int(QIcon::Active) << 2.0;
}

void TestRunItemIcon::otherModesLookAsTheStyleMakesThem()
{
    QFETCH(int, mode);
    QFETCH(qreal, ratio);
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(8, 8, 48, 24, QColor(200, 40, 30));
    painter.fillRect(8, 32, 48, 24, QColor(30, 90, 220));
    painter.end();
    const QPixmap stored = QPixmap::fromImage(image);
    const QPixmap normal = RunItemIcon::pixmap(stored, QString(), ratio);
    QPixmap expected = normal;
    if (mode != QIcon::Active) {
        QStyleOption option;
        option.palette = QApplication::palette();
        expected = QApplication::style()->generatedIconPixmap(QIcon::Mode(mode), normal, &option);
    }
    // The style's drawing is not the plain one, so that the comparison below tells them apart.
    QCOMPARE(premultiplied(expected.toImage()) == premultiplied(normal.toImage()), mode == QIcon::Active);

    const QPixmap drawn =
        RunItemIcon::icon(stored, QString()).pixmap(QSize(32, 32), ratio, QIcon::Mode(mode));
    QCOMPARE(drawn.size(), expected.size());
    QCOMPARE(premultiplied(drawn.toImage()), premultiplied(expected.toImage()));
}

void TestRunItemIcon::gridPaintsAtTheScreensRatio()
{
    Category category;
    category.setId(1);
    for (const QString &file : {QStringLiteral("stripes.svg"), QStringLiteral("ratios.ico")}) {
        auto *item = new RunItem;
        item->setId(int(category.runItems().size()) + 1);
        item->setName(file);
        item->setIcon(extractIcon(fixture(file), 0, StoredIconRatio));
        item->setIconPath(fixture(file) + QStringLiteral(":0"));
        category.addRunItem(item);
    }
    QWidget parent;
    parent.resize(200, 100);
    auto *grid = new RunItemListWidget(&parent);
    auto *model = new RunItemListModel(&category, grid);
    auto *proxy = new QSortFilterProxyModel(grid);
    proxy->setSourceModel(model);
    grid->setModel(proxy);
    parent.show();
    grid->updateSize();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));

    // No focus frame or selection over an icon.
    grid->selectionModel()->clear();
    const qreal ratio = grid->devicePixelRatioF();
    QVERIFY2(ratio > 1, "run with QT_SCALE_FACTOR above 1");
    const int side = qRound(32 * ratio);
    // Asked where its items are, the icon view places them at once rather than from its timer, so that
    // the picture shows them there.
    const QList<QRect> items{grid->visualRect(proxy->index(0, 0)), grid->visualRect(proxy->index(1, 0))};
    const QImage painted = premultiplied(grid->viewport()->grab().toImage());
    for (int row = 0; row < 2; ++row) {
        const QString file = category.runItemAt(row)->name();
        const QImage reference = sourceAt(fixture(file), side);
        QVERIFY(!reference.isNull());
        // The icon sits at the top of its item, centred across; look for it pixel by pixel around there.
        const QRect &item = items.at(row);
        const QRect area(qFloor(item.left() * ratio), qFloor(item.top() * ratio), qCeil(item.width() * ratio),
                         qCeil(8 * ratio));
        bool found = false;
        for (int y = area.top(); !found && y <= area.bottom(); ++y) {
            for (int x = area.left(); !found && x <= area.right(); ++x) {
                if (x + side <= painted.width() && y + side <= painted.height())
                    found = holdsAt(painted, reference, QPoint(x, y));
            }
        }
        QVERIFY2(found, qPrintable(file));
    }
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestRunItemIcon test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_runitemicon.moc"
