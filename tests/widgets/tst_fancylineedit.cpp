// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FancyLineEdit.h"
#include "widgets/IconButton.h"

#include <QAnimationDriver>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Drives every animation of the process from a clock that only the test moves, so that fades are
// checked at chosen points of their run rather than against the wall clock.
class ManualAnimationDriver : public QAnimationDriver
{
public:
    // Moves the test's clock forward by `ms`; when the driver is running, advance() then has every
    // running animation take up the new time, so a fade jumps straight to the point that many
    // milliseconds further on.
    void advanceBy(qint64 ms)
    {
        m_elapsed += ms;
        // Advancing an idle driver would start it.
        if (isRunning())
            advance();
    }
    // Animations read the current time from here, so they see only the clock that advanceBy moves
    // and never the wall clock.
    qint64 elapsed() const override { return m_elapsed; }

protected:
    // Each start sets the clock back to zero, so a fade that starts the driver begins at 0 and
    // advanceBy(80) lands exactly 80 ms into it.
    void start() override
    {
        m_elapsed = 0;
        QAnimationDriver::start();
    }

private:
    // Milliseconds since the driver last started.
    qint64 m_elapsed = 0;
};

// A filled pixmap; in the layout cases its width alone sets how wide the button and its margin
// are.
QPixmap solidPixmap(int width, int height = 16, const QColor &color = Qt::red)
{
    QPixmap pixmap(width, height);
    pixmap.fill(color);
    return pixmap;
}

// The starting and stopping of animation timers travels through queued calls.
void processQueuedCalls()
{
    // Three rounds rather than one, so that a call posted while an earlier queued call is
    // delivered also gets through before the test looks at the driver.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// Margins of the Oxygen style are raised to a minimum; the line edit recognises it by class name.
class OxygenStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // Draws as Fusion does; only the class name that moc records for it sets it apart from any
    // other Fusion proxy.
    OxygenStyle() : QProxyStyle(QStringLiteral("Fusion")) {}
};

class TestFancyLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void layout_data();
    void layout();
    void clickDispatch_data();
    void clickDispatch();
    void autoHideSetsOpacity_data();
    void autoHideSetsOpacity();
    void fades_data();
    void fades();
    void destroyedWhileFading();
    void iconButtonPaint_data();
    void iconButtonPaint();

private:
    // Installed for the whole run, so every animation a line edit starts runs on this clock; the
    // cases read isRunning() to tell whether a fade began.
    ManualAnimationDriver *m_driver = nullptr;
};

void TestFancyLineEdit::initTestCase()
{
    m_driver = new ManualAnimationDriver;
    m_driver->install();
}

// Uninstalled before it is deleted, so the application goes back to its default driver and keeps
// no pointer to the deleted one.
void TestFancyLineEdit::cleanupTestCase()
{
    m_driver->uninstall();
    delete m_driver;
}

// In these rows a visible button is its pixmap's width plus 12 and the text margin on its side the
// width plus 8: a 16-pixel pixmap gives a 28-wide button and a margin of 24, and on the right of
// the 200-wide edit that button starts at 172.
void TestFancyLineEdit::layout_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<bool>("oxygen");
    QTest::addColumn<int>("leftWidth"); // 0: no pixmap
    QTest::addColumn<bool>("leftVisible");
    QTest::addColumn<int>("rightWidth");
    QTest::addColumn<bool>("rightVisible");
    QTest::addColumn<bool>("configureAfterShow");
    QTest::addColumn<QMargins>("margins");
    QTest::addColumn<QRect>("leftGeometry"); // checked only for a visible button
    QTest::addColumn<QRect>("rightGeometry");

    // The line edit is 200 x 30.
    QTest::addRow("ltr, right button") << Qt::LeftToRight << false << 0 << false << 16 << true << false
                                       << QMargins(0, 0, 24, 0) << QRect() << QRect(172, 0, 28, 30);
    // A 10 pixmap gives margin 18 and button 22 at x 0; a 20 pixmap gives margin 28 and button 32
    // at 200 - 32 = 168.
    QTest::addRow("ltr, both buttons")
        << Qt::LeftToRight << false << 10 << true << 20 << true << false << QMargins(18, 0, 28, 0)
        << QRect(0, 0, 22, 30) << QRect(168, 0, 32, 30);
    // Right to left mirrors the sides: the right button sits at x 0 and its margin is the left
    // one.
    QTest::addRow("rtl, right button") << Qt::RightToLeft << false << 0 << false << 16 << true << false
                                       << QMargins(24, 0, 0, 0) << QRect() << QRect(0, 0, 28, 30);
    QTest::addRow("rtl, both buttons")
        << Qt::RightToLeft << false << 10 << true << 20 << true << false << QMargins(28, 0, 18, 0)
        << QRect(178, 0, 22, 30) << QRect(0, 0, 32, 30);
    // The left button has a 16 pixmap but is hidden, so its margin stays 0.
    QTest::addRow("hidden button with pixmap reserves nothing")
        << Qt::LeftToRight << false << 16 << false << 16 << true << false << QMargins(0, 0, 24, 0) << QRect()
        << QRect(172, 0, 28, 30);
    // Under the Oxygen name a 10 pixmap, which would give 18 and 22, is raised to the margin 24
    // and button 28 of a 16 pixmap.
    QTest::addRow("oxygen raises narrow margins")
        << Qt::LeftToRight << true << 10 << true << 16 << true << false << QMargins(24, 0, 24, 0)
        << QRect(0, 0, 28, 30) << QRect(172, 0, 28, 30);
    // A 30 pixmap is already past the minimum: margin 38, button 42 at 200 - 42 = 158.
    QTest::addRow("oxygen keeps wide margins") << Qt::LeftToRight << true << 0 << false << 30 << true << false
                                               << QMargins(0, 0, 38, 0) << QRect() << QRect(158, 0, 42, 30);
    QTest::addRow("configured after show, ltr")
        << Qt::LeftToRight << false << 10 << true << 16 << true << true << QMargins(18, 0, 24, 0)
        << QRect(0, 0, 22, 30) << QRect(172, 0, 28, 30);
    QTest::addRow("configured after show, rtl")
        << Qt::RightToLeft << false << 10 << true << 16 << true << true << QMargins(24, 0, 18, 0)
        << QRect(178, 0, 22, 30) << QRect(0, 0, 28, 30);
}

void TestFancyLineEdit::layout()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(bool, oxygen);
    QFETCH(int, leftWidth);
    QFETCH(bool, leftVisible);
    QFETCH(int, rightWidth);
    QFETCH(bool, rightVisible);
    QFETCH(bool, configureAfterShow);
    QFETCH(QMargins, margins);
    QFETCH(QRect, leftGeometry);
    QFETCH(QRect, rightGeometry);

    // Declared before the edit so that it outlives it; locals are destroyed in reverse order, and
    // the edit keeps using its style until it is gone.
    OxygenStyle oxygenStyle;
    FancyLineEdit edit;
    if (oxygen)
        edit.setStyle(&oxygenStyle);
    edit.setLayoutDirection(direction);

    // Rows with leftWidth 0 leave the left button without any pixmap, while the right button
    // always gets one.
    const auto configure = [&] {
        if (leftWidth > 0)
            edit.setButtonPixmap(FancyLineEdit::Left, solidPixmap(leftWidth));
        edit.setButtonVisible(FancyLineEdit::Left, leftVisible);
        edit.setButtonPixmap(FancyLineEdit::Right, solidPixmap(rightWidth));
        edit.setButtonVisible(FancyLineEdit::Right, rightVisible);
    };
    if (!configureAfterShow)
        configure();
    // The expected geometries assume exactly this 200 x 30 size.
    edit.setFixedSize(200, 30);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    if (configureAfterShow)
        configure();

    // Compared with no event processing after the late configure, so the setters themselves must
    // update margins and button geometry on a shown edit.
    QCOMPARE(edit.textMargins(), margins);
    // Both the button widget's own visibility and the edit's record of it must follow the row.
    QCOMPARE(edit.button(FancyLineEdit::Left)->isVisible(), leftVisible);
    QCOMPARE(edit.button(FancyLineEdit::Right)->isVisible(), rightVisible);
    QCOMPARE(edit.isButtonVisible(FancyLineEdit::Left), leftVisible);
    QCOMPARE(edit.isButtonVisible(FancyLineEdit::Right), rightVisible);
    // A hidden button's geometry is not compared, so those rows give an empty QRect.
    if (leftVisible)
        QCOMPARE(edit.button(FancyLineEdit::Left)->geometry(), leftGeometry);
    if (rightVisible)
        QCOMPARE(edit.button(FancyLineEdit::Right)->geometry(), rightGeometry);
}

// Each click should emit the generic signal with its side first, then the signal of that side, and
// nothing for the other side.
void TestFancyLineEdit::clickDispatch_data()
{
    QTest::addColumn<FancyLineEdit::Side>("side");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("left") << FancyLineEdit::Left << QStringList{"buttonClicked(Left)", "leftButtonClicked"};
    QTest::addRow("right") << FancyLineEdit::Right
                           << QStringList{"buttonClicked(Right)", "rightButtonClicked"};
}

void TestFancyLineEdit::clickDispatch()
{
    QFETCH(FancyLineEdit::Side, side);
    QFETCH(QStringList, expected);

    FancyLineEdit edit;
    edit.setButtonPixmap(FancyLineEdit::Left, solidPixmap(16));
    edit.setButtonPixmap(FancyLineEdit::Right, solidPixmap(16));
    edit.setButtonVisible(FancyLineEdit::Left, true);
    edit.setButtonVisible(FancyLineEdit::Right, true);
    edit.resize(200, 30);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));

    QStringList log;
    // valueToKey turns the side into "Left" or "Right", which needs Side to be known to the
    // meta-object system.
    connect(&edit, &FancyLineEdit::buttonClicked, this, [&log](FancyLineEdit::Side clicked) {
        log << QStringLiteral("buttonClicked(%1)")
                   .arg(QLatin1String(QMetaEnum::fromType<FancyLineEdit::Side>().valueToKey(clicked)));
    });
    connect(&edit, &FancyLineEdit::leftButtonClicked, this, [&log] { log << "leftButtonClicked"; });
    connect(&edit, &FancyLineEdit::rightButtonClicked, this, [&log] { log << "rightButtonClicked"; });

    QTest::mouseClick(edit.button(side), Qt::LeftButton);
    QCOMPARE(log, expected);
    // A second click must add the same two entries again, proving that each click emits once and
    // that the first leaves no state behind.
    QTest::mouseClick(edit.button(side), Qt::LeftButton);
    QCOMPARE(log, expected + expected);
}

// After the toggling, auto-hide on an empty field sets the opacity to 0; every other row ends at
// 1.
void TestFancyLineEdit::autoHideSetsOpacity_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("autoHide");
    QTest::addColumn<float>("opacity");

    QTest::addRow("on, empty field") << QString() << true << 0.0f;
    QTest::addRow("on, field with text") << "abc" << true << 1.0f;
    QTest::addRow("off, empty field") << QString() << false << 1.0f;
    QTest::addRow("off, field with text") << "abc" << false << 1.0f;
}

void TestFancyLineEdit::autoHideSetsOpacity()
{
    QFETCH(QString, text);
    QFETCH(bool, autoHide);
    QFETCH(float, opacity);

    FancyLineEdit edit;
    edit.setText(text);
    IconButton *button = edit.button(FancyLineEdit::Right);
    // A start value of 0.5 is neither result, so the compare proves that setAutoHideButton set the
    // opacity itself.
    button->setIconOpacity(0.5f);
    // Switching it off is checked after it has been on, where the opacity may have been lowered.
    edit.setAutoHideButton(FancyLineEdit::Right, true);
    edit.setAutoHideButton(FancyLineEdit::Right, autoHide);

    QCOMPARE(edit.hasAutoHideButton(FancyLineEdit::Right), autoHide);
    QCOMPARE(button->property("autoHide").toBool(), autoHide);
    QCOMPARE(button->iconOpacity(), opacity);
    // The opacity is set outright, without starting a fade.
    QVERIFY(!m_driver->isRunning());
}

// A fade starts only when the text goes between empty and not empty: towards 1 when text appears,
// towards 0 when it is cleared. Rows without a fade carry a target that is never read.
void TestFancyLineEdit::fades_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("leftAutoHide");
    QTest::addColumn<bool>("rightAutoHide");
    QTest::addColumn<bool>("fade");
    QTest::addColumn<float>("target");

    QTest::addRow("first character") << ""
                                     << "a" << false << true << true << 1.0f;
    QTest::addRow("first characters pasted") << ""
                                             << "abc" << false << true << true << 1.0f;
    QTest::addRow("further character") << "a"
                                       << "ab" << false << true << false << 0.0f;
    QTest::addRow("text replaced") << "abc"
                                   << "xyz" << false << true << false << 0.0f;
    QTest::addRow("last character deleted") << "a"
                                            << "" << false << true << true << 0.0f;
    QTest::addRow("both sides fade") << ""
                                     << "a" << true << true << true << 1.0f;
    // Only the left button hides automatically, so the right one must keep its opacity while the
    // left fades to 0.
    QTest::addRow("left side only") << "abc"
                                    << "" << true << false << true << 0.0f;
    QTest::addRow("no auto-hide button") << ""
                                         << "a" << false << false << false << 0.0f;
}

void TestFancyLineEdit::fades()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, leftAutoHide);
    QFETCH(bool, rightAutoHide);
    QFETCH(bool, fade);
    QFETCH(float, target);

    FancyLineEdit edit;
    edit.setText(before);
    edit.setAutoHideButton(FancyLineEdit::Left, leftAutoHide);
    edit.setAutoHideButton(FancyLineEdit::Right, rightAutoHide);
    processQueuedCalls();
    // Setting up must leave no fade running, or the later checks would see its effects.
    QVERIFY(!m_driver->isRunning());

    // A start value that no fade ends on, so that any animation that runs shows in the opacity.
    constexpr float start = 0.25f;
    IconButton *buttons[] = {edit.button(FancyLineEdit::Left), edit.button(FancyLineEdit::Right)};
    // A side fades only when the row fades and that side hides automatically; the other side must
    // stay at the start value.
    const bool fades[] = {fade && leftAutoHide, fade && rightAutoHide};
    for (IconButton *button : buttons)
        button->setIconOpacity(start);

    edit.setText(after);
    processQueuedCalls();
    QCOMPARE(m_driver->isRunning(), fade);

    // Halfway through the 160 ms the opacity is halfway between where it started and the target.
    m_driver->advanceBy(80);
    // For a fade from 0.25 to 1 that is 0.625 at 80 ms; towards 0 it is 0.125. The tolerance
    // allows for small differences in how far the fade has got.
    for (int side = 0; side < 2; ++side) {
        const float expected = fades[side] ? start + (target - start) / 2 : start;
        QVERIFY2(qAbs(buttons[side]->iconOpacity() - expected) < 0.03f,
                 qPrintable(QStringLiteral("side %1: %2").arg(side).arg(buttons[side]->iconOpacity())));
    }
    // 80 + 90 = 170 ms, past the 160 ms end, so each fading side must sit exactly on its target.
    m_driver->advanceBy(90);
    for (int side = 0; side < 2; ++side)
        QCOMPARE(buttons[side]->iconOpacity(), fades[side] ? target : start);

    // Retried, because the driver stops through queued calls and not at the moment the last
    // animation ends.
    QTRY_VERIFY(!m_driver->isRunning());
}

void TestFancyLineEdit::destroyedWhileFading()
{
    auto *edit = new FancyLineEdit;
    edit->setAutoHideButton(FancyLineEdit::Right, true);
    // A guarded pointer shows whether the button was destroyed together with the edit.
    QPointer<IconButton> button = edit->button(FancyLineEdit::Right);
    edit->setText("a");
    processQueuedCalls();
    QVERIFY(m_driver->isRunning());
    // A quarter of the way into a fade from 0 towards 1, so an opacity above 0 shows that the
    // animation is live.
    m_driver->advanceBy(40);
    QVERIFY(button->iconOpacity() > 0.0f);

    delete edit;
    QVERIFY(button.isNull());
    // The orphaned animation stops and deletes itself; the sanitizer build catches a late write or a leak.
    m_driver->advanceBy(200);
    QTRY_VERIFY(!m_driver->isRunning());
}

// The expected alpha is opacity times 255, rounded: 0.5 gives 127.5, read as 128 within a
// tolerance of 1.
void TestFancyLineEdit::iconButtonPaint_data()
{
    QTest::addColumn<bool>("autoHide");
    QTest::addColumn<float>("opacity");
    QTest::addColumn<int>("alpha");

    QTest::addRow("auto-hide, opaque") << true << 1.0f << 255;
    QTest::addRow("auto-hide, half") << true << 0.5f << 128;
    QTest::addRow("auto-hide, transparent") << true << 0.0f << 0;
    QTest::addRow("no auto-hide ignores opacity") << false << 0.0f << 255;
}

void TestFancyLineEdit::iconButtonPaint()
{
    QFETCH(bool, autoHide);
    QFETCH(float, opacity);
    QFETCH(int, alpha);

    IconButton button;
    button.setFocusPolicy(Qt::StrongFocus); // a focus or pressed look would show as extra pixels
    button.setDown(true);
    button.resize(20, 20);
    button.setPixmap(solidPixmap(6, 6, Qt::red));
    button.setAutoHide(autoHide);
    button.setIconOpacity(opacity);

    // A fully transparent target, so any pixel the button paints shows as non-zero alpha.
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Only DrawChildren is passed, so no window background is drawn and any pixel outside the
    // pixmap comes from the button's own painting.
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    // The pixmap's rectangle centred on the button's integer centre (9, 9): pixels 7 to 12.
    const QRect pixmapRect(7, 7, 6, 6);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixmapRect.contains(x, y)) {
                QVERIFY2(qAbs(pixel.alpha() - alpha) <= 1,
                         qPrintable(QStringLiteral("alpha %1 at %2,%3").arg(pixel.alpha()).arg(x).arg(y)));
                // A pixel with alpha 0 has no meaningful colour, so red is checked only where
                // something was painted.
                if (alpha > 0)
                    QCOMPARE(pixel.red(), 255);
            } else {
                QVERIFY2(pixel.alpha() == 0,
                         qPrintable(QStringLiteral("painted outside at %1,%2").arg(x).arg(y)));
            }
        }
    }
}

// Builds the application object the widgets need and runs every private slot as a test case.
QTEST_MAIN(TestFancyLineEdit)
#include "tst_fancylineedit.moc"
