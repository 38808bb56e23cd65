// SPDX-License-Identifier: GPL-3.0-or-later
#include "../support/ModalAnswer.h"
#include "dialogs/IconPicker.h"
#include "icons/extractIcon.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds the path of a test data icon file.
QString fixture(const char *name)
{
    return QStringLiteral(PEXO_TEST_DATA_DIR "/icons/") + QLatin1String(name);
}

// These helpers find the picker's parts by object name and return null when a part is missing.
QListWidget *iconList(const IconPicker &picker)
{
    return picker.findChild<QListWidget *>("iconList");
}

QLineEdit *pathEdit(const IconPicker &picker)
{
    return picker.findChild<QLineEdit *>("pathEdit");
}

QPushButton *okButton(const IconPicker &picker)
{
    return picker.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok);
}

// visualItemRect is in viewport coordinates, so the point suits mouse events sent to the list's
// viewport.
QPoint centreOf(QListWidget *list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

} // namespace

class TestIconPicker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void opensOnInitialIcon_data();
    void opensOnInitialIcon();
    void largeFileScrollsToSelection();
    void withoutIcons_data();
    void withoutIcons();

    void pick_data();
    void pick();
    void typedPathOpensInsteadOfClosing_data();
    void typedPathOpensInsteadOfClosing();
    void browse_data();
    void browse();
    void selectionIsMarked_data();
    void selectionIsMarked();

private:
    // Holds the text file made in initTestCase and the deep folders made by browse.
    QTemporaryDir m_dir;
};

void TestIconPicker::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // With this search path and theme name, "pexo-test-icon" resolves as a theme icon.
    QIcon::setThemeSearchPaths({fixture("theme")});
    QIcon::setThemeName("pexo-test");
    QCOMPARE(iconCount(fixture("lib64.dll")), 5);
    // A non-empty text file that holds no icons.
    QFile notes(m_dir.filePath("notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    QVERIFY(notes.write("no icons in here\n") > 0);
}

// An index past the end or below zero falls back to row 0; lib64 has five icons, so asking for
// index 5 selects row 0.
void TestIconPicker::opensOnInitialIcon_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("initial");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");

    QTest::addRow("library, fourth icon") << fixture("lib64.dll") << 3 << 5 << 3;
    QTest::addRow("library, last icon") << fixture("lib64.dll") << 4 << 5 << 4;
    QTest::addRow("library, past the end") << fixture("lib64.dll") << 5 << 5 << 0;
    QTest::addRow("library, negative") << fixture("lib64.dll") << -1 << 5 << 0;
    QTest::addRow("32-bit executable") << fixture("app32.exe") << 2 << 3 << 2;
    // An icon file, an image and a theme name each give a single entry.
    QTest::addRow("icon file") << fixture("sizes.ico") << 0 << 1 << 0;
    QTest::addRow("image") << fixture("image.svg") << 0 << 1 << 0;
    QTest::addRow("theme name") << "pexo-test-icon" << 0 << 1 << 0;
}

void TestIconPicker::opensOnInitialIcon()
{
    QFETCH(QString, file);
    QFETCH(int, initial);
    QFETCH(int, count);
    QFETCH(int, selected);

    IconPicker picker;
    picker.openFile(file, initial);
    QCOMPARE(picker.filePath(), file);
    QCOMPARE(pathEdit(picker)->text(), file);
    QListWidget *list = iconList(picker);
    QCOMPARE(list->count(), count);
    QCOMPARE(picker.iconIndex(), selected);
    QCOMPARE(list->currentRow(), selected);
    QVERIFY(okButton(picker)->isEnabled());
    QCOMPARE(list->iconSize(), QSize(32, 32));

    // The selected icon is read before the others, so it shows at once.
    QCOMPARE(list->item(selected)->icon().pixmap(32).toImage(), extractIcon(file, selected).toImage());

    // QTRY_VERIFY runs the event loop until loading ends or the default timeout passes, and only
    // then is every row compared with its extracted icon.
    QTRY_VERIFY(!picker.isLoading());
    for (int row = 0; row < count; ++row)
        QCOMPARE(list->item(row)->icon().pixmap(32).toImage(), extractIcon(file, row).toImage());
}

void TestIconPicker::largeFileScrollsToSelection()
{
    const QString file = fixture("many.dll");
    // 200 icons, enough that row 150 is far out of view when the list is at its top.
    QCOMPARE(iconCount(file), 200);

    IconPicker picker;
    // The spy is made before openFile so that an early emission is still counted.
    QSignalSpy loaded(&picker, &IconPicker::iconsLoaded);
    picker.openFile(file, 150);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QListWidget *list = iconList(picker);
    // Row 150 lies wholly inside the viewport and row 0 is out of view, so the list has scrolled
    // to the selection.
    QVERIFY(list->viewport()->rect().contains(list->visualItemRect(list->item(150))));
    QVERIFY(!list->viewport()->rect().intersects(list->visualItemRect(list->item(0))));

    // Showing the window runs the event loop, which may already have read every icon.
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);
    QVERIFY(!picker.isLoading());
    QCOMPARE(list->item(199)->icon().pixmap(32).toImage(), extractIcon(file, 199).toImage());
    QCOMPARE(picker.iconIndex(), 150);
}

void TestIconPicker::withoutIcons_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("notice");

    // Only a path that was given but yields no icons shows a notice; an empty path leaves the
    // status label empty.
    QTest::addRow("empty path") << "" << false;
    QTest::addRow("missing file") << m_dir.filePath("missing.dll") << true;
    QTest::addRow("text file") << m_dir.filePath("notes.txt") << true;
}

void TestIconPicker::withoutIcons()
{
    QFETCH(QString, file);
    QFETCH(bool, notice);

    IconPicker picker;
    // Index 2 is asked for, but with no icons the index comes back as -1.
    picker.openFile(file, 2);
    QCOMPARE(iconList(picker)->count(), 0);
    QCOMPARE(picker.iconIndex(), -1);
    QVERIFY(!picker.isLoading());
    QVERIFY(!okButton(picker)->isEnabled());
    QCOMPARE(picker.findChild<QLabel *>("statusLabel")->text().isEmpty(), !notice);

    // Nothing can be confirmed; only cancelling ends the picker.
    QString path = file;
    int index = 2;
    answerNextModal<IconPicker>([](IconPicker *open) {
        open->accept();
        // If accept left the picker open, reject closes it, so the picker always ends and the
        // result must come back as a rejection.
        if (open->isVisible())
            open->reject();
    });
    // On false the path and index passed in must stay as they were.
    QVERIFY(!pickIconFromFile(nullptr, &path, &index));
    QCOMPARE(path, file);
    QCOMPARE(index, 2);
}

// The ways to end the picker: the first four confirm the current icon, the last two cancel.
enum class Answer
{
    OkButton,
    DoubleClick,
    EnterInList,
    KeysOnly,
    CancelButton,
    Escape
};
Q_DECLARE_METATYPE(Answer)

void TestIconPicker::pick_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("confirmed");

    QTest::addRow("ok button") << Answer::OkButton << true;
    QTest::addRow("double click") << Answer::DoubleClick << true;
    QTest::addRow("enter in the list") << Answer::EnterInList << true;
    QTest::addRow("arrows, then enter in the path field") << Answer::KeysOnly << true;
    QTest::addRow("cancel button") << Answer::CancelButton << false;
    QTest::addRow("escape") << Answer::Escape << false;
}

void TestIconPicker::pick()
{
    QFETCH(Answer, answer);
    QFETCH(bool, confirmed);

    const QString file = fixture("lib64.dll");
    QWidget owner;
    QString path = file;
    // The picker must open on index 1, and every confirming answer picks row 4.
    int index = 1;
    QWidget *parent = nullptr;
    int initial = -1;
    QWidget *focusAtEnter = nullptr;
    QWidget *pathField = nullptr;
    answerNextModal<IconPicker>([&](IconPicker *open) {
        pathField = pathEdit(*open);
        parent = open->parentWidget();
        initial = open->iconIndex();
        QListWidget *list = iconList(*open);
        switch (answer) {
        case Answer::OkButton:
            list->setCurrentRow(4);
            QTest::mouseClick(okButton(*open), Qt::LeftButton);
            break;
        case Answer::DoubleClick:
            // The first click selects, the second one (a double click) confirms.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(list, 4));
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centreOf(list, 4));
            break;
        case Answer::EnterInList:
            list->setFocus();
            list->setCurrentRow(4);
            QTest::keyClick(list, Qt::Key_Return);
            break;
        case Answer::KeysOnly:
            // From the list back to the unchanged path: Enter there confirms what the list shows.
            // Each key goes to the dialog's focus widget, wherever the last key left it.
            list->setFocus();
            // Starting from row 1, three Right presses reach row 4; the two Backtabs then lead
            // back to the path field, as focusAtEnter checks.
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(open->focusWidget(), Qt::Key_Right);
            QTest::keyClick(open->focusWidget(), Qt::Key_Backtab);
            QTest::keyClick(open->focusWidget(), Qt::Key_Backtab);
            focusAtEnter = open->focusWidget();
            QTest::keyClick(open->focusWidget(), Qt::Key_Return);
            break;
        case Answer::CancelButton:
            list->setCurrentRow(4);
            QTest::mouseClick(
                open->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Cancel),
                Qt::LeftButton);
            break;
        case Answer::Escape:
            list->setCurrentRow(4);
            QTest::keyClick(list, Qt::Key_Escape);
            break;
        }
    });
    QCOMPARE(pickIconFromFile(&owner, &path, &index), confirmed);
    // The picker is parented to the widget passed in.
    QCOMPARE(parent, &owner);
    QCOMPARE(initial, 1);
    QCOMPARE(path, file);
    // Only a confirmed pick writes the new index.
    QCOMPARE(index, confirmed ? 4 : 1);
    if (answer == Answer::KeysOnly)
        QCOMPARE(focusAtEnter, pathField);
}

void TestIconPicker::typedPathOpensInsteadOfClosing_data()
{
    // Columns: the path typed over the old one, whether Enter or the OK button is used, and the
    // icon count the typed path yields.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pressEnter");
    QTest::addColumn<int>("count");

    QTest::addRow("executable, enter") << fixture("app32.exe") << true << 3;
    QTest::addRow("executable, ok") << fixture("app32.exe") << false << 3;
    QTest::addRow("theme name, enter") << "pexo-test-icon" << true << 1;
    QTest::addRow("no icons, enter") << m_dir.filePath("notes.txt") << true << 0;
}

void TestIconPicker::typedPathOpensInsteadOfClosing()
{
    QFETCH(QString, typed);
    QFETCH(bool, pressEnter);
    QFETCH(int, count);

    IconPicker picker;
    picker.openFile(fixture("lib64.dll"), 3);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QLineEdit *edit = pathEdit(picker);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    // Typing alone does not open the file; the picker keeps its old file until it is confirmed.
    QCOMPARE(picker.filePath(), fixture("lib64.dll"));
    QVERIFY(okButton(picker)->isEnabled());
    if (pressEnter)
        QTest::keyClick(edit, Qt::Key_Return);
    else
        QTest::mouseClick(okButton(picker), Qt::LeftButton);

    // The first Enter or OK after the path changed loads the typed file and leaves the picker open
    // and not accepted.
    QVERIFY(picker.isVisible());
    QCOMPARE(picker.result(), int(QDialog::Rejected));
    QCOMPARE(picker.filePath(), typed);
    QCOMPARE(iconList(picker)->count(), count);
    QCOMPARE(picker.iconIndex(), count > 0 ? 0 : -1);
    QCOMPARE(okButton(picker)->isEnabled(), count > 0);
    // With no icons OK is disabled, so there is no second step to test.
    if (count == 0)
        return;

    // Now that its icons are shown, the same key or button confirms.
    if (pressEnter)
        QTest::keyClick(edit, Qt::Key_Return);
    else
        QTest::mouseClick(okButton(picker), Qt::LeftButton);
    QVERIFY(!picker.isVisible());
    QCOMPARE(picker.result(), int(QDialog::Accepted));
}

void TestIconPicker::browse_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addRow("file chosen") << true;
    QTest::addRow("cancelled") << false;
}

void TestIconPicker::browse()
{
    QFETCH(bool, answer);

    // A path far beyond the 260 characters of a Windows path buffer goes through whole.
    QString deep = m_dir.path();
    // Each level adds 27 characters plus its number, about 338 characters over the twelve levels,
    // before the temporary path itself.
    for (int level = 0; level < 12; ++level)
        deep += QStringLiteral("/a-rather-long-folder-name-%1").arg(level);
    QVERIFY(QDir().mkpath(deep));
    const QString chosen = deep + "/chosen.exe";
    // The copy fails when the target exists already, as it does when a second row runs in the same
    // directory, so an existing file also passes.
    QVERIFY(QFile::copy(fixture("app32.exe"), chosen) || QFile::exists(chosen));
    QVERIFY(chosen.size() > 300);

    const QString start = fixture("lib64.dll");
    IconPicker picker;
    picker.openFile(start, 2);
    QStringList preselected;
    bool answered = false;
    answerNextModal<QFileDialog>(
        [&](QFileDialog *fileDialog) {
            preselected = fileDialog->selectedFiles();
            if (answer) {
                fileDialog->selectFile(chosen);
                static_cast<QDialog *>(fileDialog)->accept(); // QFileDialog::accept is protected
            } else {
                fileDialog->reject();
            }
        },
        &answered);
    QTest::mouseClick(picker.findChild<QPushButton *>("browseButton"), Qt::LeftButton);

    QVERIFY(answered);
    // The file dialog opens with the current file preselected.
    QCOMPARE(preselected, QStringList{start});
    QCOMPARE(picker.filePath(), answer ? chosen : start);
    QCOMPARE(pathEdit(picker)->text(), picker.filePath());
    // app32.exe holds three icons and opens on row 0; cancelling keeps lib64's five icons and
    // index 2.
    QCOMPARE(iconList(picker)->count(), answer ? 3 : 5);
    QCOMPARE(picker.iconIndex(), answer ? 0 : 2);
}

// The two slots defined after this point belong to the class declared above, so QTEST_MAIN runs
// them as well.
QTEST_MAIN(TestIconPicker)
#include "tst_iconpicker.moc"

void TestIconPicker::selectionIsMarked_data()
{
    QTest::addColumn<QString>("styleSheet");
    QTest::addRow("default style") << QString();
    QTest::addRow("dark style sheet") << "QWidget { background-color: #1e1e1e; color: #dddddd; }";
    // A selection background close to the dark background, where the selected cell must still
    // stand out.
    QTest::addRow("dark style sheet, dark selection")
        << "QWidget { background-color: #1e1e1e; color: #dddddd; selection-background-color: #262626; }";
}

void TestIconPicker::selectionIsMarked()
{
    QFETCH(QString, styleSheet);
    // As the program applies a style sheet: on the main window, which the picker's owner belongs to.
    QWidget owner;
    // The style sheet is set on the owner, so it reaches the picker as the owner's child.
    owner.setStyleSheet(styleSheet);
    IconPicker picker(&owner);
    picker.openFile(fixture("lib64.dll"), 2);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QTRY_VERIFY(!picker.isLoading());
    QListWidget *list = iconList(picker);
    // The grab and the item rects are both in viewport coordinates, so each rect's points index
    // the image directly.
    const QImage shot = list->viewport()->grab().toImage();
    const QRect selected = list->visualItemRect(list->item(2));
    const QRect other = list->visualItemRect(list->item(0));
    // Equal sizes make each offset land on the same point of both cells.
    QCOMPARE(selected.size(), other.size());

    // Each side of the selected cell, next to its edge, against the same point of an unselected cell.
    auto distance = [&](const QPoint &offset) {
        const QColor mark = shot.pixelColor(selected.topLeft() + offset);
        const QColor plain = shot.pixelColor(other.topLeft() + offset);
        // The distance is the largest difference in any one colour channel, from 0 to 255.
        return qMax(qMax(qAbs(mark.red() - plain.red()), qAbs(mark.green() - plain.green())),
                    qAbs(mark.blue() - plain.blue()));
    };
    const int middleX = selected.width() / 2;
    const int middleY = selected.height() / 2;
    // Points 2 pixels in from each of the four edges at the middle of that side; width - 3 is 2
    // pixels short of the last column, width - 1.
    const QList<QPoint> edges = {
        {2, middleY}, {selected.width() - 3, middleY}, {middleX, 2}, {middleX, selected.height() - 3}};
    // Each side must differ from the unselected cell by at least 80 in some channel.
    for (const QPoint &edge : edges)
        QVERIFY2(distance(edge) >= 80,
                 qPrintable(QString("at %1,%2: %3").arg(edge.x()).arg(edge.y()).arg(distance(edge))));
    // Inside the cell, around the icon, the whole cell is tinted too.
    QVERIFY(distance({4, 4}) >= 20);
}
