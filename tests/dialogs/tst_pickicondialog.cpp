// SPDX-License-Identifier: GPL-3.0-or-later
#include "../support/ModalAnswer.h"
#include "dialogs/IconPicker.h"
#include "dialogs/PickIconDialog.h"
#include "icons/extractIcon.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {

// Joins the icon name onto the test data's icons folder, so every case reads the same files
// wherever the build puts them.
QString fixture(const char *name)
{
    return QStringLiteral(PEXO_TEST_DATA_DIR "/icons/") + QLatin1String(name);
}

// What the picker showed when it opened, as the test saw it.
struct Opened
{
    bool seen = false;
    QWidget *parent = nullptr;
    QString file;
    int index = -1;
};

// Answers the next picker: records how it opened, optionally types another file into its path
// field, then selects `row` and confirms, or cancels when `row` is negative.
void answerPicker(Opened *opened, int row, const QString &typedFile = QString())
{
    // The answer runs later, inside the picker's own exec() loop, so the lambda copies `row`,
    // `typedFile` and the `opened` pointer rather than referring to this frame's locals.
    answerNextModal<IconPicker>([=](IconPicker *picker) {
        // Recorded before anything is typed, so `opened` holds what the picker was given and not
        // the file browsed to afterwards.
        opened->seen = true;
        opened->parent = picker->parentWidget();
        opened->file = picker->filePath();
        opened->index = picker->iconIndex();
        // Return in the path field makes the picker take the typed file before a row is chosen; an
        // empty `typedFile` leaves the file it opened with.
        if (!typedFile.isEmpty()) {
            auto *edit = picker->findChild<QLineEdit *>("pathEdit");
            edit->setText(typedFile);
            QTest::keyClick(edit, Qt::Key_Return);
        }
        auto *list = picker->findChild<QListWidget *>("iconList");
        auto *box = picker->findChild<QDialogButtonBox *>("buttonBox");
        if (row >= 0) {
            list->setCurrentRow(row);
            box->button(QDialogButtonBox::Ok)->click();
        } else {
            // Cancel still moves the selection, so a dialog that read the picker after a cancel
            // would show index 0 instead of the kept one.
            list->setCurrentRow(0);
            box->button(QDialogButtonBox::Cancel)->click();
        }
    });
}

} // namespace

class TestPickIconDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void owner_data();
    void owner();
    void confirmed_data();
    void confirmed();
    void cancelled_data();
    void cancelled();
};

void TestPickIconDialog::initTestCase()
{
    // The cases below choose rows 0 to 4 of this file and keep index 4 on cancel, so it must hold
    // exactly five icons.
    QCOMPARE(iconCount(fixture("lib64.dll")), 5);
}

void TestPickIconDialog::owner_data()
{
    QTest::addColumn<bool>("withOwner");
    QTest::addRow("owner widget") << true;
    QTest::addRow("no owner") << false;
}

void TestPickIconDialog::owner()
{
    QFETCH(bool, withOwner);

    QWidget window;
    // Both an owned and an ownerless adaptor are run; the picker it opens must take the same
    // parent.
    QWidget *owner = withOwner ? &window : nullptr;
    auto *dialog = new PickIconDialog(owner);
    QCOMPARE(dialog->ownerWidget(), owner);
    QCOMPARE(dialog->parent(), owner);
    QVERIFY(dialog->iconFilePath().isEmpty());
    // Unset, the adaptor starts with no file and index 0.
    QCOMPARE(dialog->iconIndex(), 0);

    Opened opened;
    answerPicker(&opened, -1);
    QVERIFY(!dialog->pickIcon());
    QVERIFY(opened.seen);
    QCOMPARE(opened.parent, owner);
    if (!withOwner)
        delete dialog;
    // With an owner, the owner's destruction takes the adaptor along.
}

void TestPickIconDialog::confirmed_data()
{
    QTest::addColumn<int>("initial");
    QTest::addColumn<QString>("typedFile");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("resultFile");

    // Each row is initial index, typed file, chosen row and expected file: choosing row 1 from
    // index 3 keeps lib64.dll and gives index 1.
    QTest::addRow("other icon of the same file") << 3 << "" << 1 << fixture("lib64.dll");
    QTest::addRow("the initial icon") << 3 << "" << 3 << fixture("lib64.dll");
    QTest::addRow("first icon") << 2 << "" << 0 << fixture("lib64.dll");
    // Browsing to app32.exe and choosing row 2 must give that file with index 2, not lib64.dll.
    QTest::addRow("browsed to another file") << 3 << fixture("app32.exe") << 2 << fixture("app32.exe");
}

void TestPickIconDialog::confirmed()
{
    QFETCH(int, initial);
    QFETCH(QString, typedFile);
    QFETCH(int, chosen);
    QFETCH(QString, resultFile);

    QWidget owner;
    PickIconDialog dialog(&owner);
    dialog.setIconFilePath(fixture("lib64.dll"));
    dialog.setIconIndex(initial);
    Opened opened;
    answerPicker(&opened, chosen, typedFile);
    QVERIFY(dialog.pickIcon());

    // The picker opens on the stored file and index, whatever is typed into it later.
    QCOMPARE(opened.file, fixture("lib64.dll"));
    QCOMPARE(opened.index, initial);
    QCOMPARE(dialog.iconFilePath(), resultFile);
    QCOMPARE(dialog.iconIndex(), chosen);
}

void TestPickIconDialog::cancelled_data()
{
    QTest::addColumn<QString>("typedFile");
    QTest::addRow("same file") << "";
    QTest::addRow("after browsing to another file") << fixture("app32.exe");
}

void TestPickIconDialog::cancelled()
{
    QFETCH(QString, typedFile);

    QWidget owner;
    PickIconDialog dialog(&owner);
    dialog.setIconFilePath(fixture("lib64.dll"));
    // Index 4 is the fixture's last icon; the picker's row 0 on cancel would differ from it.
    dialog.setIconIndex(4);
    Opened opened;
    answerPicker(&opened, -1, typedFile);
    QVERIFY(!dialog.pickIcon());
    QVERIFY(opened.seen);
    // A cancel keeps the old file even after the picker was browsed to another one.
    QCOMPARE(dialog.iconFilePath(), fixture("lib64.dll"));
    QCOMPARE(dialog.iconIndex(), 4);
}

QTEST_MAIN(TestPickIconDialog)
#include "tst_pickicondialog.moc"
