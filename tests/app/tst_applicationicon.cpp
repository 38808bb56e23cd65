// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ApplicationIcon.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>

namespace {

// What a screen with the given device pixel ratio shows of the icon drawn at `logical` pixels.
QImage drawn(const QIcon &icon, int logical, qreal ratio)
{
    const int physical = qRound(logical * ratio);
    QImage image(physical, physical, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(0, 0, logical, logical));
    painter.end();
    image.setDevicePixelRatio(1);
    return image;
}

// The drawing's source rendered straight at `physical` pixels by another renderer.
QImage sourceRendered(int physical, const QString &folder)
{
    const QString output = folder + QStringLiteral("/icon_%1.png").arg(physical);
    QProcess rsvg;
    rsvg.start(QStringLiteral("rsvg-convert"),
               {"--width", QString::number(physical), "--height", QString::number(physical), "--format",
                "png", "--output", output, PEXO_SOURCE_DIR "/resources/img/src/icon.svg"});
    if (!rsvg.waitForFinished(30000) || rsvg.exitStatus() != QProcess::NormalExit || rsvg.exitCode() != 0)
        return {};
    return QImage(output).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Mean difference per colour and alpha channel, 0 to 255.
double meanDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 255;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            sum += std::abs(qRed(lineA[x]) - qRed(lineB[x])) + std::abs(qGreen(lineA[x]) - qGreen(lineB[x])) +
                   std::abs(qBlue(lineA[x]) - qBlue(lineB[x])) +
                   std::abs(qAlpha(lineA[x]) - qAlpha(lineB[x]));
        }
    }
    return double(sum) / (4.0 * a.width() * a.height());
}

} // namespace

class TestApplicationIcon : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sharpAtEveryRatio_data();
    void sharpAtEveryRatio();
    void enlargedImageIsTold();
    void iconFileStaysAvailable();

private:
    QTemporaryDir m_folder;
};

// Enlarging a smaller image blurs every edge of the drawing; a rendering at the right size, or one
// reduced from a larger one, stays within a small mean difference of the source.
constexpr double sharpLimit = 2.0;

void TestApplicationIcon::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("rsvg-convert")).isEmpty(),
             "rsvg-convert (librsvg2-bin) is needed (scripts/install-deps)");
    QVERIFY(m_folder.isValid());
}

void TestApplicationIcon::sharpAtEveryRatio_data()
{
    QTest::addColumn<int>("logical");
    QTest::addColumn<qreal>("ratio");

    for (const int logical : {16, 22, 32}) {
        for (const qreal ratio : {1.0, 1.5, 2.0})
            QTest::addRow("%d px at %g", logical, ratio) << logical << ratio;
    }
}

void TestApplicationIcon::sharpAtEveryRatio()
{
    QFETCH(int, logical);
    QFETCH(qreal, ratio);

    const QImage shown = drawn(ApplicationIcon::icon(), logical, ratio);
    const QImage source = sourceRendered(shown.width(), m_folder.path());
    QVERIFY(!source.isNull());
    const double difference = meanDifference(shown, source);
    QVERIFY2(difference < sharpLimit, qPrintable(QStringLiteral("mean difference %1").arg(difference)));
}

// The comparison above can fail: the icon file alone, shown at 32 pixels on a screen of ratio 2, is its
// 48-pixel image enlarged.
void TestApplicationIcon::enlargedImageIsTold()
{
    const QImage shown = drawn(QIcon(QStringLiteral(":/img/icon.ico")), 32, 2.0);
    const QImage source = sourceRendered(64, m_folder.path());
    QVERIFY(!source.isNull());
    QCOMPARE_GT(meanDifference(shown, source), sharpLimit);
}

void TestApplicationIcon::iconFileStaysAvailable()
{
    const QIcon icon = ApplicationIcon::icon();
    const QList<QSize> sizes = icon.availableSizes();
    for (const int size : {16, 24, 32, 48, 64})
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
    QCOMPARE(QIcon(QStringLiteral(":/img/icon.ico")).availableSizes().size(), 4);
}

QTEST_MAIN(TestApplicationIcon)
#include "tst_applicationicon.moc"
