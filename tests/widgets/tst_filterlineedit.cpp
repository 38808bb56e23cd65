// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FilterLineEdit.h"
#include "widgets/IconButton.h"

#include <QApplication>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// A theme name no search path holds, so no theme icon can be found and the clear button uses the
// resource image.
const QString kNoTheme = QStringLiteral("pexo-test-no-such-theme");

QImage buttonImage(const FilterLineEdit &edit)
{
    return edit.buttonPixmap(FancyLineEdit::Right).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage resourceClearImage()
{
    // The clear image built into the resources; it is what the button shows whenever no theme icon
    // is chosen.
    return QImage(QStringLiteral(":/img/editclear.png")).convertToFormat(QImage::Format_ARGB32);
}

// Writes a minimal freedesktop icon theme with one 16 x 16 single-colour PNG per named icon.
bool writeIconTheme(const QString &root, const QString &theme, const QMap<QString, QColor> &icons)
{
    QDir dir(root);
    // Creates the theme folder and the one icon folder the index names.
    if (!dir.mkpath(theme + "/16x16/actions"))
        return false;
    QFile index(dir.filePath(theme + "/index.theme"));
    if (!index.open(QIODevice::WriteOnly))
        return false;
    // The index lists only the 16 x 16 actions folder, so look-ups search there alone.
    index.write("[Icon Theme]\nName=Test\nDirectories=16x16/actions\n\n"
                "[16x16/actions]\nSize=16\nType=Fixed\nContext=Actions\n");
    for (auto it = icons.cbegin(); it != icons.cend(); ++it) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(it.value());
        // Each map key becomes a file name. The colour lets a test tell which icon was chosen by
        // sampling a single pixel.
        if (!image.save(dir.filePath(theme + "/16x16/actions/" + it.key() + ".png")))
            return false;
    }
    return true;
}

} // namespace

// Margins of the Oxygen style are raised to a minimum; the line edit recognises it by class name.
class OxygenStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // Only the class name differs from Fusion; all drawing and metrics are Fusion's.
    OxygenStyle() : QProxyStyle(QStringLiteral("Fusion")) {}
};

class TestFilterLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void construction_data();
    void construction();
    void clearIcon_data();
    void clearIcon();
    void filterChanged_data();
    void filterChanged();
    void clearClickOnEmptyField();
    void clearButtonFades();
};

void TestFilterLineEdit::initTestCase()
{
    // No icon theme on the search path: the clear button falls back to the image in the resources.
    QIcon::setThemeSearchPaths({});
    QIcon::setFallbackSearchPaths({});
    QIcon::setThemeName(kNoTheme);
    // A fixed style makes the expected margins and button geometry the same on every platform.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
}

// Restores everything a row may change: the theme search path and name for clearIcon, and the
// layout direction and style for construction.
void TestFilterLineEdit::cleanup()
{
    QIcon::setThemeSearchPaths({});
    QIcon::setThemeName(kNoTheme);
    QApplication::setLayoutDirection(Qt::LeftToRight);
    // Also drops an OxygenStyle set by construction; the application owns and deletes the style it
    // replaces.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
}

void TestFilterLineEdit::construction_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<bool>("oxygen");
    QTest::addColumn<QMargins>("margins");
    QTest::addColumn<QRect>("buttonGeometry");

    // The field is 200 x 30; the clear image is 16 x 16.
    QTest::addRow("left to right") << Qt::LeftToRight << false << QMargins(0, 0, 24, 0)
                                   << QRect(172, 0, 28, 30);
    QTest::addRow("right to left") << Qt::RightToLeft << false << QMargins(24, 0, 0, 0)
                                   << QRect(0, 0, 28, 30);
    // The Oxygen rows expect the same values as the Fusion rows, so raising to the minimum changes
    // nothing at this size.
    QTest::addRow("oxygen, left to right")
        << Qt::LeftToRight << true << QMargins(0, 0, 24, 0) << QRect(172, 0, 28, 30);
    QTest::addRow("oxygen, right to left")
        << Qt::RightToLeft << true << QMargins(24, 0, 0, 0) << QRect(0, 0, 28, 30);
}

void TestFilterLineEdit::construction()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(bool, oxygen);
    QFETCH(QMargins, margins);
    QFETCH(QRect, buttonGeometry);

    QApplication::setLayoutDirection(direction);
    if (oxygen)
        QApplication::setStyle(new OxygenStyle);

    FilterLineEdit edit;
    // Confirms the style chosen above is the one the field actually uses.
    QVERIFY(edit.style()->inherits("OxygenStyle") == oxygen);
    edit.setFixedSize(200, 30);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));

    QCOMPARE(edit.textMargins(), margins);
    IconButton *clear = edit.button(FancyLineEdit::Right);
    QVERIFY(clear->isVisible());
    QCOMPARE(clear->geometry(), buttonGeometry);
    QVERIFY(edit.button(FancyLineEdit::Left)->isHidden());
    QVERIFY(edit.buttonPixmap(FancyLineEdit::Left).isNull());

    QCOMPARE(buttonImage(edit), resourceClearImage());
    QCOMPARE(edit.placeholderText(), QString("Filter"));
    QCOMPARE(clear->toolTip(), QString("Clear text"));
    QVERIFY(edit.hasAutoHideButton(FancyLineEdit::Right));
    // The button is visible but fully transparent while the field is empty.
    QCOMPARE(clear->iconOpacity(), 0.0f);
    QVERIFY(edit.text().isEmpty());
}

void TestFilterLineEdit::clearIcon_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QStringList>("themeIcons");
    QTest::addColumn<QString>("expected"); // a theme icon name, or "resource"

    const QString rtl = "edit-clear-locationbar-rtl";
    const QString ltr = "edit-clear-locationbar-ltr";
    const QString plain = "edit-clear";

    // Left to right prefers the "rtl" icon, then plain "edit-clear". An "ltr" icon alone is never
    // used, so "only ltr" falls back to the resource image; right to left mirrors this.
    QTest::addRow("ltr, all three") << Qt::LeftToRight << QStringList{rtl, ltr, plain} << rtl;
    QTest::addRow("ltr, plain and ltr") << Qt::LeftToRight << QStringList{ltr, plain} << plain;
    QTest::addRow("ltr, only ltr") << Qt::LeftToRight << QStringList{ltr} << "resource";
    QTest::addRow("ltr, none") << Qt::LeftToRight << QStringList{} << "resource";
    QTest::addRow("rtl, all three") << Qt::RightToLeft << QStringList{rtl, ltr, plain} << ltr;
    QTest::addRow("rtl, plain and rtl") << Qt::RightToLeft << QStringList{rtl, plain} << plain;
    QTest::addRow("rtl, only rtl") << Qt::RightToLeft << QStringList{rtl} << "resource";
}

void TestFilterLineEdit::clearIcon()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QStringList, themeIcons);
    QFETCH(QString, expected);

    const QMap<QString, QColor> colors{{"edit-clear-locationbar-rtl", Qt::blue},
                                       {"edit-clear-locationbar-ltr", Qt::yellow},
                                       {"edit-clear", Qt::green}};
    QMap<QString, QColor> icons;
    // Only the icons this row names are written into its theme.
    for (const QString &name : std::as_const(themeIcons))
        icons.insert(name, colors.value(name));

    QTemporaryDir themes;
    QVERIFY(themes.isValid());
    // A theme name of its own per row, so that nothing cached from another row can answer.
    const QString theme =
        QStringLiteral("pexo-test-%1").arg(QLatin1String(QTest::currentDataTag())).replace(' ', '-');
    QVERIFY(writeIconTheme(themes.path(), theme, icons));
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(theme);
    QApplication::setLayoutDirection(direction);

    FilterLineEdit edit;
    // The theme is looked through once the field has been shown; until then the field has the
    // built-in image, of the same size.
    QCOMPARE(buttonImage(edit), resourceClearImage());
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    if (expected == "resource") {
        // The look-up is made from the event loop once the field shows: done once a call posted after it
        // has run.
        bool lookedUp = false;
        // Posted after the look-up, so it runs only once the look-up has run; the resource image
        // seen afterwards is the final result.
        QTimer::singleShot(0, &edit, [&lookedUp] { lookedUp = true; });
        QTRY_VERIFY(lookedUp);
        QCOMPARE(buttonImage(edit), resourceClearImage());
    } else {
        // The centre pixel's colour names the theme icon that was chosen.
        QTRY_COMPARE(buttonImage(edit).pixelColor(8, 8), colors.value(expected));
    }
    // Whatever the source, the button image is 16 x 16.
    QCOMPARE(buttonImage(edit).size(), QSize(16, 16));
}

void TestFilterLineEdit::filterChanged_data()
{
    // Steps: "type:<keys>", "set:<text>", "backspace", "click" (the clear button).
    QTest::addColumn<QStringList>("steps");
    // The exact sequence of filterChanged values expected from the steps, in order.
    QTest::addColumn<QStringList>("filters");

    QTest::addRow("typing") << QStringList{"type:abc"} << QStringList{"a", "ab", "abc"};
    // Setting the same text again emits nothing.
    QTest::addRow("same text again") << QStringList{"set:abc", "set:abc"} << QStringList{"abc"};
    // Changes in letter case alone are still emitted.
    QTest::addRow("letter case only")
        << QStringList{"set:abc", "set:ABC", "set:aBc"} << QStringList{"abc", "ABC", "aBc"};
    // The third backspace hits an empty field and emits nothing.
    QTest::addRow("deleting") << QStringList{"type:ab", "backspace", "backspace", "backspace"}
                              << QStringList{"a", "ab", "a", ""};
    QTest::addRow("clear button") << QStringList{"set:abc", "click"} << QStringList{"abc", ""};
    // The second click finds the field empty and emits nothing.
    QTest::addRow("clear button twice") << QStringList{"set:abc", "click", "click"} << QStringList{"abc", ""};
    QTest::addRow("clear button on empty field") << QStringList{"click"} << QStringList{};
}

void TestFilterLineEdit::filterChanged()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, filters);

    FilterLineEdit edit;
    edit.resize(200, 30);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    // Created after the field is shown, so nothing emitted while it was set up is counted.
    QSignalSpy spy(&edit, &FilterLineEdit::filterChanged);

    for (const QString &step : std::as_const(steps)) {
        if (step.startsWith("type:"))
            QTest::keyClicks(&edit, step.mid(5));
        else if (step.startsWith("set:"))
            edit.setText(step.mid(4));
        else if (step == "backspace")
            QTest::keyClick(&edit, Qt::Key_Backspace);
        else if (step == "click")
            QTest::mouseClick(edit.button(FancyLineEdit::Right), Qt::LeftButton);
        else
            QFAIL(qPrintable("unknown step " + step));
    }

    QStringList emitted;
    for (const QList<QVariant> &arguments : std::as_const(spy))
        emitted << arguments.at(0).toString();
    QCOMPARE(emitted, filters);
    // The field ends with the last emitted filter, or with no text if nothing was emitted.
    QCOMPARE(edit.text(), filters.isEmpty() ? QString() : filters.last());
}

void TestFilterLineEdit::clearClickOnEmptyField()
{
    FilterLineEdit edit;
    edit.resize(200, 30);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));

    QStringList log;
    // One log for all signals keeps their relative order, which the comparison below checks.
    connect(&edit, &FancyLineEdit::buttonClicked, this, [&log](FancyLineEdit::Side side) {
        log << QLatin1String(side == FancyLineEdit::Right ? "buttonClicked(Right)" : "buttonClicked(Left)");
    });
    connect(&edit, &FancyLineEdit::leftButtonClicked, this, [&log] { log << "leftButtonClicked"; });
    connect(&edit, &FancyLineEdit::rightButtonClicked, this, [&log] { log << "rightButtonClicked"; });
    connect(&edit, &FilterLineEdit::filterChanged, this,
            [&log](const QString &filter) { log << "filterChanged(" + filter + ")"; });

    // The transparent button of an empty field still takes the click.
    QTest::mouseClick(edit.button(FancyLineEdit::Right), Qt::LeftButton);
    // Both button signals fire, in this order, but filterChanged does not, since the text did not
    // change.
    QCOMPARE(log, (QStringList{"buttonClicked(Right)", "rightButtonClicked"}));
}

void TestFilterLineEdit::clearButtonFades()
{
    FilterLineEdit edit;
    edit.resize(200, 30);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    IconButton *clear = edit.button(FancyLineEdit::Right);

    QTest::keyClick(&edit, Qt::Key_A);
    // The fade is animated, so the opacity is polled until it reaches 1.
    QTRY_COMPARE(clear->iconOpacity(), 1.0f);
    QTest::mouseClick(clear, Qt::LeftButton);
    QVERIFY(edit.text().isEmpty());
    // After the clear, the button fades back to fully transparent.
    QTRY_COMPARE(clear->iconOpacity(), 0.0f);
}

QTEST_MAIN(TestFilterLineEdit)
#include "tst_filterlineedit.moc"
