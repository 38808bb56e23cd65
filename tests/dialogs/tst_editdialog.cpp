// SPDX-License-Identifier: GPL-3.0-or-later
#include "../support/ModalAnswer.h"
#include "dialogs/EditDialog.h"
#include "dialogs/EditDialogForm.h"
#include "dialogs/IconPicker.h"
#include "icons/extractIcon.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// Marks every text with the context it was looked up in, so a test can see which texts are
// translated and under which context.
class ContextMarker : public QTranslator
{
public:
    // Every lookup returns "[context]source", ignoring the disambiguation and the plural count, so
    // a text that went through the translator shows its context, and a text that never reached it,
    // such as the working-dir caption below, stays plain.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        return QStringLiteral("[%1]%2").arg(QLatin1String(context), QString::fromUtf8(sourceText));
    }
    // A QTranslator with nothing loaded reports itself empty; this one reports content so it is
    // not treated as having nothing to translate.
    bool isEmpty() const override { return false; }
};

// Where a widget sits in a grid; the defaults of row and column -1 and spans 0 stay when the
// widget is not in the layout, so a check against a real cell then fails.
struct Cell
{
    int row = -1;
    int column = -1;
    int rowSpan = 0;
    int columnSpan = 0;
};

// indexOf gives -1 for a widget that is not an item of this layout, and then getItemPosition is
// skipped and the defaults come back.
Cell cellOf(QGridLayout *layout, QWidget *widget)
{
    Cell cell;
    const int index = layout->indexOf(widget);
    if (index >= 0)
        layout->getItemPosition(index, &cell.row, &cell.column, &cell.rowSpan, &cell.columnSpan);
    return cell;
}

// PEXO_TEST_DATA_DIR is a string literal joined at compile time, so fixture("lib64.dll") gives
// "<data dir>/icons/lib64.dll".
QString fixture(const char *name)
{
    return QStringLiteral(PEXO_TEST_DATA_DIR "/icons/") + QLatin1String(name);
}

// findChild searches every descendant by object name and returns null when no object of that type
// has the name.
template <typename T> T *child(const EditDialog &dialog, const char *name)
{
    return dialog.findChild<T *>(QLatin1String(name));
}

} // namespace

// QtTest runs initTestCase first, then each slot once for every row its _data slot adds.
class TestEditDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void form_data();
    void form();
    void formFrame();
    void translationContexts();
    void buttonBoxClosesDialog_data();
    void buttonBoxClosesDialog();

    void fields_data();
    void fields();

    void iconLocation_data();
    void iconLocation();

    void selectPath_data();
    void selectPath();
    void selectWorkingDir_data();
    void selectWorkingDir();
    void selectIconPath_data();
    void selectIconPath();

private:
    // One temporary directory for the whole run, shared by several tests for the files they create
    // and removed when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestEditDialog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The offscreen platform has no native dialogs; say so, so that a platform theme from the
    // environment cannot swap in one the test could not answer.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // Later rows pick indices 0 to 4 in this library, so its five icons are checked before any
    // test relies on them.
    QCOMPARE(iconCount(fixture("lib64.dll")), 5);
    // A "%2" in a file name must not be taken for the index's place holder.
    QVERIFY(QFile::copy(fixture("lib64.dll"), m_dir.filePath("icons%2.dll")));
}

// Each row names a label, its line edit, an optional browse button and the grid row they share; an
// empty button name means the third column of that row must be empty.
void TestEditDialog::form_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("labelText");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("row");

    QTest::addRow("name") << "nameLabel"
                          << "Name"
                          << "lineName"
                          << "" << 0;
    QTest::addRow("path") << "pathLabel"
                          << "Path"
                          << "linePath"
                          << "pathBrowseButton" << 1;
    QTest::addRow("arguments") << "argumentsLabel"
                               << "Arguments"
                               << "lineArguments"
                               << "" << 2;
    QTest::addRow("working dir") << "workingDirLabel"
                                 << "Working Dir"
                                 << "lineWorkingDir"
                                 << "workingDirBrowseButton" << 3;
    QTest::addRow("icon path") << "iconPathLabel"
                               << "Icon path"
                               << "lineIconPath"
                               << "iconPathBrowseButton" << 4;
}

void TestEditDialog::form()
{
    QFETCH(QString, label);
    QFETCH(QString, labelText);
    QFETCH(QString, line);
    QFETCH(QString, button);
    QFETCH(int, row);

    EditDialog dialog;
    auto *grid = child<QGridLayout>(dialog, "fieldLayout");
    QVERIFY(grid);
    // The field grid is the dialog's top-level layout, not a layout nested inside another.
    QCOMPARE(dialog.layout(), grid);

    auto *labelWidget = dialog.findChild<QLabel *>(label);
    QVERIFY(labelWidget);
    QCOMPARE(labelWidget->text(), labelText);
    QCOMPARE(cellOf(grid, labelWidget).row, row);
    QCOMPARE(cellOf(grid, labelWidget).column, 0);
    QCOMPARE(cellOf(grid, labelWidget).columnSpan, 1);

    auto *lineWidget = dialog.findChild<QLineEdit *>(line);
    QVERIFY(lineWidget);
    QCOMPARE(cellOf(grid, lineWidget).row, row);
    QCOMPARE(cellOf(grid, lineWidget).column, 1);
    QCOMPARE(cellOf(grid, lineWidget).columnSpan, 1);

    // Fetched before the branch so that a row without a button can assert the third cell is empty,
    // and a row with one can assert the cell holds exactly that button.
    QLayoutItem *third = grid->itemAtPosition(row, 2);
    if (button.isEmpty()) {
        QVERIFY(!third);
        return;
    }
    auto *buttonWidget = dialog.findChild<QPushButton *>(button);
    QVERIFY(buttonWidget);
    QVERIFY(third);
    QCOMPARE(third->widget(), buttonWidget);
    QCOMPARE(cellOf(grid, buttonWidget).columnSpan, 1);
    QCOMPARE(buttonWidget->text(), QString("..."));
    // The browse buttons are capped at 30 by 23 pixels.
    QCOMPARE(buttonWidget->maximumSize(), QSize(30, 23));
}

void TestEditDialog::formFrame()
{
    EditDialog dialog;
    QCOMPARE(dialog.objectName(), QString("EditDialog"));
    QCOMPARE(dialog.windowTitle(), QString("Edit Item"));
    QCOMPARE(dialog.size(), QSize(400, 180));

    auto *grid = child<QGridLayout>(dialog, "fieldLayout");
    auto *box = child<QDialogButtonBox>(dialog, "buttonBox");
    QVERIFY(box);
    QCOMPARE(box->orientation(), Qt::Horizontal);
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    const Cell boxCell = cellOf(grid, box);
    // The button box lies below the five field rows 0 to 4 and spans all three columns, which
    // makes the grid 6 rows by 3 columns.
    QCOMPARE(boxCell.row, 5);
    QCOMPARE(boxCell.column, 0);
    QCOMPARE(boxCell.rowSpan, 1);
    QCOMPARE(boxCell.columnSpan, 3);
    QCOMPARE(grid->rowCount(), 6);
    QCOMPARE(grid->columnCount(), 3);

    const QSizePolicy policy = child<QPushButton>(dialog, "pathBrowseButton")->sizePolicy();
    QCOMPARE(policy.horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(policy.verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(policy.horizontalStretch(), 0);
    QCOMPARE(policy.verticalStretch(), 0);
    // Compared with a default push button so that only the fixed policy and zero stretch are
    // asserted.
    QCOMPARE(policy.hasHeightForWidth(), QPushButton().sizePolicy().hasHeightForWidth());
    // The other two keep a push button's own policy.
    QCOMPARE(child<QPushButton>(dialog, "iconPathBrowseButton")->sizePolicy(), QPushButton().sizePolicy());

    // The form names only a dialog that has no name yet.
    QDialog named;
    named.setObjectName("editor");
    // The generated form is set up on a dialog that already has the name "editor", and that name
    // must survive.
    Ui::EditDialog form;
    form.setupUi(&named);
    QCOMPARE(named.objectName(), QString("editor"));
}

void TestEditDialog::translationContexts()
{
    // Installed before the dialog is built, so the texts set in its constructor go through the
    // marker; it is removed before the comparisons because the marker is a local that goes away at
    // the end of the slot.
    ContextMarker marker;
    QVERIFY(QCoreApplication::installTranslator(&marker));
    EditDialog dialog;
    QCOMPARE(dialog.windowTitle(), QString("[EditDialog]Edit Item"));
    QCOMPARE(child<QLabel>(dialog, "workingDirLabel")->text(), QString("[EditDialog]Working Dir"));
    QCOMPARE(child<QPushButton>(dialog, "iconPathBrowseButton")->text(), QString("[EditDialog]..."));

    QString pathCaption;
    QString dirCaption;
    // The handler runs on the file dialog that the next click opens, records its caption and
    // rejects it so that the click returns.
    answerNextModal<QFileDialog>([&](QFileDialog *fileDialog) {
        pathCaption = fileDialog->windowTitle();
        fileDialog->reject();
    });
    child<QPushButton>(dialog, "pathBrowseButton")->click();
    answerNextModal<QFileDialog>([&](QFileDialog *fileDialog) {
        dirCaption = fileDialog->windowTitle();
        fileDialog->reject();
    });
    child<QPushButton>(dialog, "workingDirBrowseButton")->click();
    QCoreApplication::removeTranslator(&marker);

    QCOMPARE(pathCaption, QString("[EditDialog]Select file path"));
    // The working-dir caption is expected back unmarked, which means it is not looked up through
    // the translator under any context.
    QCOMPARE(dirCaption, QString("Select working directory"));
}

void TestEditDialog::buttonBoxClosesDialog_data()
{
    QTest::addColumn<QDialogButtonBox::StandardButton>("button");
    QTest::addColumn<int>("result");
    QTest::addRow("ok") << QDialogButtonBox::Ok << int(QDialog::Accepted);
    QTest::addRow("cancel") << QDialogButtonBox::Cancel << int(QDialog::Rejected);
}

void TestEditDialog::buttonBoxClosesDialog()
{
    QFETCH(QDialogButtonBox::StandardButton, button);
    QFETCH(int, result);

    EditDialog dialog;
    // A name set before exec shows that neither button clears what the fields hold.
    dialog.setName("kept");
    // The handler clicks the button inside the running modal loop, so exec returns the matching
    // result code.
    answerNextModal<EditDialog>([button](EditDialog *open) {
        open->findChild<QDialogButtonBox *>("buttonBox")->button(button)->click();
    });
    QCOMPARE(dialog.exec(), result);
    QCOMPARE(dialog.name(), QString("kept"));
}

using Setter = void (EditDialog::*)(const QString &);
using Getter = QString (EditDialog::*)() const;
// These declarations let member-function pointers be used as test data columns.
Q_DECLARE_METATYPE(Setter)
Q_DECLARE_METATYPE(Getter)

void TestEditDialog::fields_data()
{
    QTest::addColumn<Setter>("setter");
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("text");

    // On Linux the native separator is "/": every path keeps its slashes, and a backslash (a
    // legal file-name character here) is never taken for one.
    const struct
    {
        const char *field;
        Setter setter;
        Getter getter;
        const char *line;
    } fields[] = {
        {"name", &EditDialog::setName, &EditDialog::name, "lineName"},
        {"file path", &EditDialog::setFilePath, &EditDialog::filePath, "linePath"},
        {"arguments", &EditDialog::setArguments, &EditDialog::arguments, "lineArguments"},
        {"working dir", &EditDialog::setWorkingDirectory, &EditDialog::workingDirectory, "lineWorkingDir"},
        {"icon path", &EditDialog::setIconPath, &EditDialog::iconPath, "lineIconPath"},
    };
    // A Unix path with arguments, a path with backslashes, an empty text and one with surrounding
    // spaces must all come back unchanged, with no trimming and no conversion of separators.
    const char *texts[] = {"/usr/local/bin/tool --x=/tmp/a", "C:\\Tools\\app.exe", "", " spaced / name "};
    // Five fields times four texts gives twenty rows, each named after its field and text, such as
    // name: "".
    for (const auto &field : fields) {
        for (const char *text : texts)
            QTest::addRow("%s: \"%s\"", field.field, text)
                << field.setter << field.getter << field.line << text;
    }
}

void TestEditDialog::fields()
{
    QFETCH(Setter, setter);
    QFETCH(Getter, getter);
    QFETCH(QString, line);
    QFETCH(QString, text);

    EditDialog dialog;
    (dialog.*setter)(text);
    auto *lineEdit = dialog.findChild<QLineEdit *>(line);
    // The setter writes into the named line edit itself.
    QCOMPARE(lineEdit->text(), text);
    QCOMPARE((dialog.*getter)(), text);

    // The getter reads what the user typed, not a copy of what was set.
    lineEdit->clear();
    // The text is typed through key events after clearing, so the getter must report the live
    // contents of the edit.
    QTest::keyClicks(lineEdit, "/opt/x");
    QCOMPARE((dialog.*getter)(), QString("/opt/x"));
}

// Per the rows, everything after the last colon leaves the file part, except a colon at position 1
// as in "C:", and the index is that suffix only when it is a whole number of 0 or more, otherwise
// 0; "/srv/a:b/x.exe:2", for example, splits at its last colon into "/srv/a:b/x.exe" and 2.
void TestEditDialog::iconLocation_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("index");

    QTest::addRow("drive path with index") << "C:\\x.dll:12"
                                           << "C:\\x.dll" << 12;
    QTest::addRow("drive path without index") << "C:\\x.dll"
                                              << "C:\\x.dll" << 0;
    QTest::addRow("drive path, not a number") << "C:\\x.dll:abc"
                                              << "C:\\x.dll" << 0;
    QTest::addRow("drive path, negative") << "C:\\x.dll:-3"
                                          << "C:\\x.dll" << 0;
    QTest::addRow("linux path with index") << "/usr/share/x.ico:12"
                                           << "/usr/share/x.ico" << 12;
    QTest::addRow("linux path without colon") << "/usr/share/x.ico"
                                              << "/usr/share/x.ico" << 0;
    QTest::addRow("linux path, not a number") << "/usr/share/x.ico:12a"
                                              << "/usr/share/x.ico" << 0;
    QTest::addRow("linux path, negative") << "/usr/share/x.ico:-1"
                                          << "/usr/share/x.ico" << 0;
    QTest::addRow("trailing colon") << "/usr/share/x.ico:"
                                    << "/usr/share/x.ico" << 0;
    QTest::addRow("index zero") << "/usr/share/x.ico:0"
                                << "/usr/share/x.ico" << 0;
    QTest::addRow("colon in a folder name") << "/srv/a:b/x.exe:2"
                                            << "/srv/a:b/x.exe" << 2;
    QTest::addRow("theme name with index") << "utilities-terminal:0"
                                           << "utilities-terminal" << 0;
    QTest::addRow("colon at position 1 only") << "C:"
                                              << "C:" << 0;
    QTest::addRow("empty") << ""
                           << "" << 0;
}

void TestEditDialog::iconLocation()
{
    QFETCH(QString, location);
    QFETCH(QString, file);
    QFETCH(int, index);

    EditDialog dialog;
    dialog.setIconPath(location);
    QCOMPARE(dialog.iconFile(), file);
    QCOMPARE(dialog.iconIndex(), index);
}

void TestEditDialog::selectPath_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addRow("file chosen") << true;
    QTest::addRow("cancelled") << false;
}

void TestEditDialog::selectPath()
{
    QFETCH(bool, answer);

    // Both files are created empty so that the file dialog can preselect and select them as files
    // that exist.
    const QString start = m_dir.filePath("start.exe");
    const QString chosen = m_dir.filePath("tool.sh");
    for (const QString &path : {start, chosen}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    EditDialog dialog;
    dialog.setFilePath(start);
    QStringList filters;
    QString selectedFilter;
    QString directory;
    QStringList preselected;
    bool answered = false;
    // The handler records the filters, the selected filter, the folder and the preselection before
    // it answers; answered is checked after the click, so a click that opened no file dialog
    // fails.
    answerNextModal<QFileDialog>(
        [&](QFileDialog *fileDialog) {
            filters = fileDialog->nameFilters();
            selectedFilter = fileDialog->selectedNameFilter();
            directory = fileDialog->directory().absolutePath();
            preselected = fileDialog->selectedFiles();
            if (answer) {
                fileDialog->selectFile(chosen);
                static_cast<QDialog *>(fileDialog)->accept(); // QFileDialog::accept is protected
            } else {
                fileDialog->reject();
            }
        },
        &answered);
    QTest::mouseClick(dialog.findChild<QPushButton *>("pathBrowseButton"), Qt::LeftButton);

    QVERIFY(answered);
    // Executables come first and are preselected, and a catch-all filter is also offered.
    QCOMPARE(filters.value(0), QString("Executables (*.exe *.bat *.cmd)"));
    QCOMPARE(selectedFilter, filters.value(0));
    QVERIFY(filters.contains("All files (*)"));
    // The file dialog opens in the folder of the current path with that file preselected.
    QCOMPARE(directory, m_dir.path());
    QCOMPARE(preselected, QStringList{start});
    // Cancelling leaves the path as it was set.
    QCOMPARE(dialog.filePath(), answer ? chosen : start);
}

void TestEditDialog::selectWorkingDir_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addRow("directory chosen") << true;
    QTest::addRow("cancelled") << false;
}

void TestEditDialog::selectWorkingDir()
{
    QFETCH(bool, answer);

    const QString start = m_dir.filePath("start");
    const QString chosen = m_dir.filePath("work");
    QVERIFY(QDir().mkpath(start));
    QVERIFY(QDir().mkpath(chosen));

    EditDialog dialog;
    dialog.setWorkingDirectory(start);
    bool dirsOnly = false;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QString directory;
    bool answered = false;
    answerNextModal<QFileDialog>(
        [&](QFileDialog *fileDialog) {
            // The dialog must be in directory mode showing only directories.
            dirsOnly = fileDialog->testOption(QFileDialog::ShowDirsOnly);
            mode = fileDialog->fileMode();
            directory = fileDialog->directory().absolutePath();
            if (answer) {
                fileDialog->selectFile(chosen);
                static_cast<QDialog *>(fileDialog)->accept(); // QFileDialog::accept is protected
            } else {
                fileDialog->reject();
            }
        },
        &answered);
    QTest::mouseClick(dialog.findChild<QPushButton *>("workingDirBrowseButton"), Qt::LeftButton);

    QVERIFY(answered);
    QVERIFY(dirsOnly);
    QCOMPARE(mode, QFileDialog::Directory);
    // The dialog opens on the current working directory itself, not on its parent.
    QCOMPARE(directory, start);
    QCOMPARE(dialog.workingDirectory(), answer ? chosen : start);
}

void TestEditDialog::selectIconPath_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("pickerFile");
    QTest::addColumn<int>("pickerIndex");
    QTest::addColumn<QString>("typedFile");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("result");

    // The percent file is the copy made in initTestCase.
    const QString lib = fixture("lib64.dll");
    const QString percent = m_dir.filePath("icons%2.dll");
    // The columns are the icon path set on the dialog, the file and index the picker must open
    // with, a file typed in the picker (empty for none), the row chosen (-1 to cancel) and the
    // resulting icon path; for "other icon chosen", lib:3 opens the picker on index 3, and
    // choosing row 4 gives lib:4.
    QTest::addRow("other icon chosen") << lib + ":3" << lib << 3 << "" << 4 << lib + ":4";
    QTest::addRow("index 0 chosen") << lib + ":3" << lib << 3 << "" << 0 << lib + ":0";
    QTest::addRow("no index") << lib << lib << 0 << "" << 2 << lib + ":2";
    QTest::addRow("index not a number") << lib + ":x" << lib << 0 << "" << 1 << lib + ":1";
    QTest::addRow("negative index") << lib + ":-2" << lib << 0 << "" << 1 << lib + ":1";
    // An empty location opens the picker on no file with index -1; typing the library and pressing
    // Return loads its icons, and row 1 then gives lib:1.
    QTest::addRow("empty, file typed in the picker") << ""
                                                     << "" << -1 << lib << 1 << lib + ":1";
    QTest::addRow("other file typed in the picker")
        << lib + ":3" << lib << 3 << fixture("app32.exe") << 2 << fixture("app32.exe") + ":2";
    // The result must keep "%2" in the file name literally, with only the new index appended.
    QTest::addRow("percent sign in the file name")
        << percent + ":1" << percent << 1 << "" << 3 << percent + ":3";
    QTest::addRow("cancelled") << lib + ":3" << lib << 3 << "" << -1 << lib + ":3";
    // Cancelling keeps the field's text exactly, including ":-2", although the picker itself
    // opened on index 0.
    QTest::addRow("cancelled, odd text kept") << lib + ":-2" << lib << 0 << "" << -1 << lib + ":-2";
}

void TestEditDialog::selectIconPath()
{
    QFETCH(QString, location);
    QFETCH(QString, pickerFile);
    QFETCH(int, pickerIndex);
    QFETCH(QString, typedFile);
    QFETCH(int, chosen);
    QFETCH(QString, result);

    EditDialog dialog;
    dialog.setIconPath(location);
    QWidget *parent = nullptr;
    QString openedFile;
    // -2 is a value that neither a missing icon (-1) nor a real index produces, so an unset value
    // stands out.
    int openedIndex = -2;
    bool answered = false;
    answerNextModal<IconPicker>(
        [&](IconPicker *picker) {
            parent = picker->parentWidget();
            openedFile = picker->filePath();
            openedIndex = picker->iconIndex();
            // Return in the picker's path field loads the typed file rather than closing the
            // picker, so a row can be chosen from that file next.
            if (!typedFile.isEmpty()) {
                auto *edit = picker->findChild<QLineEdit *>("pathEdit");
                edit->setText(typedFile);
                QTest::keyClick(edit, Qt::Key_Return);
            }
            auto *box = picker->findChild<QDialogButtonBox *>("buttonBox");
            // Even when cancelling, a row is set, so the check proves that a changed selection is
            // thrown away.
            picker->findChild<QListWidget *>("iconList")->setCurrentRow(chosen >= 0 ? chosen : 1);
            box->button(chosen >= 0 ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        },
        &answered);
    QTest::mouseClick(child<QPushButton>(dialog, "iconPathBrowseButton"), Qt::LeftButton);

    QVERIFY(answered);
    // The picker is parented to the edit dialog.
    QCOMPARE(parent, &dialog);
    QCOMPARE(openedFile, pickerFile);
    QCOMPARE(openedIndex, pickerIndex);
    QCOMPARE(dialog.iconPath(), result);
    // The new path must also show in the icon-path line edit.
    QCOMPARE(child<QLineEdit>(dialog, "lineIconPath")->text(), result);
}

// QTEST_MAIN creates the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestEditDialog)
#include "tst_editdialog.moc"
