// SPDX-License-Identifier: GPL-3.0-or-later
// Texts far longer than the catalogue's declared lengths (a name of 10 MB written by some other tool):
// every place that shows them gets a bounded text, the stored value stays whole unless the user
// replaces it, and what the user types is bounded to the declared lengths.

#include "../support/ModalAnswer.h"
#include "dialogs/CategoryNameDialog.h"
#include "dialogs/EditDialog.h"
#include "models/CategoryItemModel.h"
#include "models/RunItemListModel.h"
#include "store/Category.h"
#include "store/FieldLengths.h"
#include "store/RunItem.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QTextDocument>
#include <QtTest>

namespace {

// Ten mebi 'n' characters followed by "end", so any cut of a stored value loses the "end" tail and
// the full comparisons below fail.
const QString kHuge = QString(10 * 1024 * 1024, QChar('n')) + "end";

// Looks the field up by its object name; a wrong name gives null, and the callers dereference it
// without a check.
QLineEdit *field(const EditDialog &dialog, const char *name)
{
    return dialog.findChild<QLineEdit *>(QLatin1String(name));
}

} // namespace

class TestLongNames : public QObject
{
    Q_OBJECT

private slots:
    void elided_data();
    void elided();
    void modelsShowBoundedNames();
    void editDialogKeepsLongValuesUnlessEdited_data();
    void editDialogKeepsLongValuesUnlessEdited();
    void editDialogBoundsTypedValues();
    void categoryNameDialog_data();
    void categoryNameDialog();
};

void TestLongNames::elided_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");
    QTest::addRow("short") << "Tools" << 128 << "Tools";
    QTest::addRow("exactly the length") << QString(128, 'a') << 128 << QString(128, 'a');
    // The ellipsis counts toward the length: 129 characters with a length of 128 leave 127
    // characters and the ellipsis, 128 in all.
    QTest::addRow("one over") << QString(129, 'a') << 128 << QString(127, 'a') + QChar(0x2026);
    QTest::addRow("null stays null") << QString() << 128 << QString();
    // A character outside the basic plane takes two units and is never cut in half.
    QTest::addRow("surrogate pair at the cut")
        << QString("ab") + QString::fromUtf8("\U0001F600") + "cd" << 4 << QString("ab") + QChar(0x2026);
}

void TestLongNames::elided()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(QString, expected);
    const QString result = FieldLengths::elided(text, length);
    QCOMPARE(result, expected);
    // QString equality treats null and empty as equal, so nullness is checked on its own to prove
    // a null input comes back null.
    QCOMPARE(result.isNull(), expected.isNull());
    // Surrogate row traced: "ab", two units for the emoji and "cd" make 6 units. A length of 4
    // leaves 3 units before the ellipsis, but the third is the first half of the pair, so the cut
    // falls back to "ab" and gives 3 units, under the bound.
    QVERIFY(result.size() <= length || text.isNull());
}

void TestLongNames::modelsShowBoundedNames()
{
    auto *category = new Category;
    category->setId(1);
    category->setName(kHuge);
    auto *item = new RunItem;
    item->setName(kHuge);
    item->setFilePath('/' + kHuge);
    category->addRunItem(item);
    auto *normal = new RunItem;
    normal->setName("Editor");
    // A short name sits beside the huge one to show that bounding leaves text within the length
    // unchanged.
    category->addRunItem(normal);

    CategoryItemModel categories;
    categories.setCategories({category});
    const QString row = categories.data(categories.index(0, 0), Qt::DisplayRole).toString();
    // The category row is exactly the Name length, which means it was cut and ended with the
    // ellipsis rather than shown whole.
    QCOMPARE(row.size(), FieldLengths::Name);
    QVERIFY(row.startsWith("nnnn") && row.endsWith(QChar(0x2026)));

    RunItemListModel items(category, nullptr);
    // The status tip is checked as well as the display text, since each role builds its own string
    // from the record.
    for (int role : {int(Qt::DisplayRole), int(Qt::StatusTipRole)}) {
        QCOMPARE(items.data(items.index(0), role).toString().size(), FieldLengths::Name);
        QCOMPARE(items.data(items.index(1), role).toString(), QString("Editor"));
    }
    // The tooltip names the item and its path, each bounded.
    QTextDocument toolTip;
    // The tooltip is HTML, so it is parsed to plain text before counting. Its first line is the
    // name and its second the path. value() gives an empty string for a missing line, so a short
    // tooltip fails the size check instead of crashing.
    toolTip.setHtml(items.data(items.index(0), Qt::ToolTipRole).toString());
    const QStringList lines = toolTip.toPlainText().split('\n');
    QCOMPARE(lines.value(0).size(), FieldLengths::Name);
    QCOMPARE(lines.value(1).size(), FieldLengths::Path);
    QVERIFY(lines.value(1).startsWith("/nnnn") && lines.value(1).endsWith(QChar(0x2026)));
    // The records keep every character.
    QCOMPARE(category->name(), kHuge);
    QCOMPARE(item->name(), kHuge);
    QCOMPARE(item->filePath(), '/' + kHuge);
}

void TestLongNames::editDialogKeepsLongValuesUnlessEdited_data()
{
    // An empty string means no field is touched.
    QTest::addColumn<QString>("edited"); // the field the user changes, or none
    QTest::addRow("nothing edited") << "";
    QTest::addRow("name edited") << "lineName";
    QTest::addRow("path edited") << "linePath";
}

void TestLongNames::editDialogKeepsLongValuesUnlessEdited()
{
    QFETCH(QString, edited);
    const QString longPath = "/opt/" + QString(300, 'p');
    const QString longArguments = QString(5000, 'a');
    EditDialog dialog;
    dialog.setName(kHuge);
    dialog.setFilePath(longPath);
    dialog.setArguments(longArguments);
    dialog.setWorkingDirectory("/home/user");
    // The icon is given in "file:index" form. The last checks expect it split back into the long
    // file and index 3.
    dialog.setIconPath(longPath + ":3");

    // The fields show bounded text while the dialog holds the full values.
    QCOMPARE(field(dialog, "lineName")->text().size(), FieldLengths::Name);
    QCOMPARE(field(dialog, "linePath")->text().size(), FieldLengths::Path);
    QCOMPARE(field(dialog, "lineArguments")->text().size(), FieldLengths::Path);
    QCOMPARE(field(dialog, "lineWorkingDir")->text(), QString("/home/user"));

    if (!edited.isEmpty()) {
        QLineEdit *line = field(dialog, qPrintable(edited));
        // The dialog is shown and the field focused so the key clicks reach it. selectAll makes
        // "typed" replace the elided text.
        dialog.show();
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, "typed");
    }
    // Only an edited field returns what was typed. Untouched fields return the original long
    // value, not the bounded text they display.
    QCOMPARE(dialog.name(), edited == "lineName" ? QString("typed") : kHuge);
    QCOMPARE(dialog.filePath(), edited == "linePath" ? QString("typed") : longPath);
    QCOMPARE(dialog.arguments(), longArguments);
    QCOMPARE(dialog.workingDirectory(), QString("/home/user"));
    QCOMPARE(dialog.iconPath(), longPath + ":3");
    QCOMPARE(dialog.iconFile(), longPath);
    QCOMPARE(dialog.iconIndex(), 3);
}

void TestLongNames::editDialogBoundsTypedValues()
{
    EditDialog dialog;
    dialog.setName("x");
    dialog.show();
    const QList<QPair<const char *, int>> fields = {{"lineName", FieldLengths::Name},
                                                    {"linePath", FieldLengths::Path},
                                                    {"lineArguments", FieldLengths::Path},
                                                    {"lineWorkingDir", FieldLengths::Path},
                                                    {"lineIconPath", FieldLengths::Path}};
    for (const auto &[name, length] : fields) {
        QLineEdit *line = field(dialog, name);
        line->setFocus();
        line->selectAll();
        // Twenty characters more than allowed are typed. The field ends at exactly the declared
        // length, so the extra keystrokes are dropped.
        QTest::keyClicks(line, QString(length + 20, 'k'));
        QCOMPARE(line->text().size(), length);
    }
    // The getters return the bounded typed text, not the length that was keyed in.
    QCOMPARE(dialog.name().size(), FieldLengths::Name);
    QCOMPARE(dialog.filePath().size(), FieldLengths::Path);
}

void TestLongNames::categoryNameDialog_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("typed"); // null: accepted as offered
    QTest::addColumn<QString>("expected");
    // The offered text is elided, yet accepting it unchanged returns all of kHuge.
    QTest::addRow("long name left as offered") << kHuge << QString() << kHuge;
    QTest::addRow("long name replaced") << kHuge << "Short"
                                        << "Short";
    // 200 't's typed over "Tools" leave exactly Name 't's.
    QTest::addRow("typing is bounded") << "Tools" << QString(200, 't') << QString(FieldLengths::Name, 't');
    // A null current name stands for a new category.
    QTest::addRow("new name") << QString() << "Games"
                              << "Games";
}

void TestLongNames::categoryNameDialog()
{
    QFETCH(QString, current);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QString offered;
    // The answer is registered before askCategoryName opens the dialog. It records what the dialog
    // offers, types over it when a text is given, then accepts.
    answerNextModal<QInputDialog>([&](QInputDialog *dialog) {
        offered = dialog->textValue();
        if (!typed.isNull()) {
            auto *line = dialog->findChild<QLineEdit *>();
            line->selectAll();
            QTest::keyClicks(line, typed);
        }
        dialog->accept();
    });
    const QString result = askCategoryName(nullptr, "Rename Category", "Name:", current);
    QVERIFY(offered.size() <= FieldLengths::Name);
    // What the dialog offers must be the current name elided to the Name length.
    QCOMPARE(offered, FieldLengths::elided(current, FieldLengths::Name));
    QCOMPARE(result, expected);
}

// Builds the test application and runs each private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestLongNames)
#include "tst_longnames.moc"
