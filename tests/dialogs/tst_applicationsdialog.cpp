// SPDX-License-Identifier: GPL-3.0-or-later
// The applications dialog over a tree of desktop entries made by the test (the environment points the
// desktop's data folders at it): what it lists, searching, checking with mouse and keys, the category
// to add to, and icons read only for the lines on screen.
#include "../support/DesktopEntryTree.h"
#include "dialogs/ApplicationsDialog.h"
#include "icons/extractIcon.h"
#include "models/InstalledApplicationModel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>
#include <QtTest>

namespace {

const QString Fixtures = QStringLiteral(PEXO_TEST_DATA_DIR "/shortcuts/");

QStringList shownNames(const QTreeView *list)
{
    QStringList names;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        names << list->model()->index(row, 0).data().toString();
    return names;
}

QModelIndex rowNamed(const QTreeView *list, const QString &name)
{
    const QModelIndexList found =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    return found.isEmpty() ? QModelIndex() : found.first();
}

bool isChecked(const QModelIndex &index)
{
    return index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
}

// Where the view draws the check box of `index`, in its viewport.
QPoint checkBoxOf(QTreeView *list, const QModelIndex &index)
{
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualRect(index);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay |
                      QStyleOptionViewItem::HasDecoration;
    option.decorationSize = list->iconSize();
    option.text = index.data().toString();
    return list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list).center();
}

// A double click as the window system delivers it: the second press comes with a double-click event.
void doubleClick(QWidget *widget, const QPoint &position)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, position);
    QTest::mousePress(widget, Qt::LeftButton, {}, position);
    QMouseEvent event(QEvent::MouseButtonDblClick, position, widget->mapToGlobal(position), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, position);
}

// Compared premultiplied, the form a pixmap keeps.
QImage premultiplied(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage imageOf(const QIcon &icon)
{
    return premultiplied(icon.pixmap(QSize(32, 32), 1.0).toImage());
}

} // namespace

class TestApplicationsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listing();
    void search_data();
    void search();
    void checking();
    void categories_data();
    void categories();
    void newCategoryName();
    void buttons();
    void iconsReadOnScreenOnly();

private:
    DesktopEntryTree m_tree;
    std::unique_ptr<ApplicationsDialog> m_dialog;
};

void TestApplicationsDialog::initTestCase()
{
    QVERIFY(m_tree.isValid());
    qputenv("LANGUAGE", "en");
    // Sorted as in an English desktop session (numbers by value), whatever this machine's locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    using T = DesktopEntryTree;
    const QByteArray red = (Fixtures + "red.png").toUtf8();
    const QByteArray blue = (Fixtures + "blue.ico").toUtf8();
    // The user's own entry hides the system's under the same ID.
    QVERIFY(m_tree.write(
        "home/applications/editor.desktop",
        T::entry("Text Editor", "sh %F", "Comment=Edit text files\nKeywords=notes;\nIcon=" + red + "\n")));
    QVERIFY(m_tree.write("first/applications/editor.desktop", T::entry("Old Editor", "sh")));
    QVERIFY(m_tree.write("first/applications/browser.desktop",
                         T::entry("Browser", "sh -c %u",
                                  "GenericName=Web Browser\nComment=Visit pages\nIcon=" + blue + "\n")));
    QVERIFY(m_tree.write("first/applications/console.desktop",
                         T::entry("Console", "sh", "Terminal=true\nComment=The command line\n")));
    QVERIFY(m_tree.write("first/applications/hidden.desktop", T::entry("Hidden", "sh", "NoDisplay=true\n")));
    QVERIFY(m_tree.write("second/applications/alpha.desktop", T::entry("alpha tool", "sh")));
    QVERIFY(m_tree.write("second/applications/app9.desktop", T::entry("App 9", "sh")));
    QVERIFY(m_tree.write("second/applications/app10.desktop", T::entry("App 10", "sh")));
    m_tree.point();
}

void TestApplicationsDialog::init()
{
    m_dialog = std::make_unique<ApplicationsDialog>();
    m_dialog->setCategories({{101, "Tools"}, {102, "Internet"}});
    m_dialog->setApplications(InstalledApplications::scan());
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
}

void TestApplicationsDialog::cleanup()
{
    m_dialog.reset();
}

void TestApplicationsDialog::listing()
{
    QTreeView *list = m_dialog->list();
    // By name, ignoring case, numbers by value.
    QCOMPARE(shownNames(list),
             QStringList({"alpha tool", "App 9", "App 10", "Browser", "Console", "Text Editor"}));
    const QModelIndex editor = rowNamed(list, "Text Editor");
    QCOMPARE(editor.siblingAtColumn(1).data().toString(), "Edit text files");
    QVERIFY(
        editor.data(Qt::ToolTipRole).toString().contains(m_tree.path("home/applications/editor.desktop")));
    // The icon the item will get; without one, the picture of an item without an icon.
    QCOMPARE(imageOf(editor.data(Qt::DecorationRole).value<QIcon>()),
             premultiplied(extractIcon(Fixtures + "red.png", 0).toImage()));
    QCOMPARE(imageOf(rowNamed(list, "Browser").data(Qt::DecorationRole).value<QIcon>()),
             premultiplied(extractIcon(Fixtures + "blue.ico", 0).toImage()));
    QCOMPARE(imageOf(rowNamed(list, "Console").data(Qt::DecorationRole).value<QIcon>()),
             premultiplied(QImage(":/img/exeicon_32x32.png")));
    for (int row = 0; row < list->model()->rowCount(); ++row)
        QVERIFY(!isChecked(list->model()->index(row, 0)));
    QVERIFY(!m_dialog->addButton()->isEnabled());
    QCOMPARE(m_dialog->findChild<QLabel *>("count")->text(), "6 applications, 0 checked");
    QVERIFY(m_dialog->searchField()->hasFocus());
}

void TestApplicationsDialog::search_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    QTest::addRow("name") << "edit" << QStringList{"Text Editor"};
    QTest::addRow("generic name") << "web" << QStringList{"Browser"};
    QTest::addRow("comment") << "command" << QStringList{"Console"};
    QTest::addRow("keyword, other case") << "NOTES" << QStringList{"Text Editor"};
    QTest::addRow("part of a word") << "pp" << QStringList{"App 9", "App 10"};
    QTest::addRow("nothing matches") << "xyz" << QStringList{};
}

void TestApplicationsDialog::search()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    QTest::keyClicks(m_dialog->searchField(), typed);
    QCOMPARE(shownNames(m_dialog->list()), shown);
    QCOMPARE(m_dialog->findChild<QLabel *>("count")->text(),
             QString("%1 of 6 shown, 0 checked").arg(shown.size()));
    // Clearing the field shows everything again.
    m_dialog->searchField()->clear();
    QCOMPARE(m_dialog->list()->model()->rowCount(), 6);
}

void TestApplicationsDialog::checking()
{
    QTreeView *list = m_dialog->list();
    QWidget *viewport = list->viewport();

    // A click on the check box.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, checkBoxOf(list, rowNamed(list, "Browser")));
    QVERIFY(isChecked(rowNamed(list, "Browser")));
    QVERIFY(m_dialog->addButton()->isEnabled());

    // The space key on the current line.
    list->setFocus();
    list->setCurrentIndex(rowNamed(list, "Console"));
    QTest::keyClick(list, Qt::Key_Space);
    QVERIFY(isChecked(rowNamed(list, "Console")));

    // A double click on the name ticks and unticks.
    const QPoint onAlpha = list->visualRect(rowNamed(list, "alpha tool").siblingAtColumn(1)).center();
    doubleClick(viewport, onAlpha);
    QVERIFY(isChecked(rowNamed(list, "alpha tool")));
    doubleClick(viewport, onAlpha);
    QVERIFY(!isChecked(rowNamed(list, "alpha tool")));

    // Ticks survive a search, found with the down arrow from the search field.
    QTest::keyClicks(m_dialog->searchField(), "edit");
    m_dialog->searchField()->setFocus();
    QTest::keyClick(m_dialog->searchField(), Qt::Key_Down);
    QVERIFY(list->hasFocus());
    QCOMPARE(list->currentIndex().siblingAtColumn(0).data().toString(), "Text Editor");
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(m_dialog->findChild<QLabel *>("count")->text(), "1 of 6 shown, 3 checked");
    m_dialog->searchField()->clear();
    QCOMPARE(m_dialog->findChild<QLabel *>("count")->text(), "6 applications, 3 checked");

    // The files of the entries that win, in the list's order.
    QCOMPARE(m_dialog->checkedFiles(), QStringList({m_tree.path("first/applications/browser.desktop"),
                                                    m_tree.path("first/applications/console.desktop"),
                                                    m_tree.path("home/applications/editor.desktop")}));
    // Unticking the last ones disables Add again.
    for (const QString &name : QStringList{"Browser", "Console", "Text Editor"})
        QTest::mouseClick(viewport, Qt::LeftButton, {}, checkBoxOf(list, rowNamed(list, name)));
    QVERIFY(m_dialog->checkedFiles().isEmpty());
    QVERIFY(!m_dialog->addButton()->isEnabled());
}

void TestApplicationsDialog::categories_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("categoryId");
    QTest::addRow("the first by default") << -1 << 101;
    QTest::addRow("another one") << 1 << 102;
}

void TestApplicationsDialog::categories()
{
    QFETCH(int, chosen);
    QFETCH(int, categoryId);
    QComboBox *box = m_dialog->categoryBox();
    QVERIFY(!box->isEditable());
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(0), "Tools");
    QCOMPARE(box->itemText(1), "Internet");
    if (chosen >= 0) {
        // Chosen from the keyboard, as a user would.
        box->setFocus();
        for (int i = 0; i < chosen; ++i)
            QTest::keyClick(box, Qt::Key_Down);
    }
    QCOMPARE(m_dialog->categoryId(), categoryId);
    QVERIFY(m_dialog->newCategoryName().isNull());
}

void TestApplicationsDialog::newCategoryName()
{
    // No category yet: one is proposed, and its name can be changed or emptied.
    m_dialog->setCategories({});
    QComboBox *box = m_dialog->categoryBox();
    QVERIFY(box->isEditable());
    QCOMPARE(m_dialog->categoryId(), 0);
    QCOMPARE(m_dialog->newCategoryName(), "Applications");
    m_dialog->model()->setData(m_dialog->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    QVERIFY(m_dialog->addButton()->isEnabled());

    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), "My Tools");
    QCOMPARE(m_dialog->newCategoryName(), "My Tools");
    // As long as the catalogue declares names to be, like every name typed in.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QString(200, 'n'));
    QCOMPARE(m_dialog->newCategoryName(), QString(128, 'n'));
    QCOMPARE(m_dialog->categoryId(), 0);
    box->lineEdit()->selectAll();
    QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
    QVERIFY(!m_dialog->addButton()->isEnabled());
}

void TestApplicationsDialog::buttons()
{
    m_dialog->model()->setData(m_dialog->model()->index(2, 0), Qt::Checked, Qt::CheckStateRole);
    QTest::mouseClick(m_dialog->addButton(), Qt::LeftButton);
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(!m_dialog->isVisible());

    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
}

void TestApplicationsDialog::iconsReadOnScreenOnly()
{
    DesktopEntryTree many;
    const QByteArray icon = "Icon=" + (Fixtures + "red.png").toUtf8() + "\n";
    for (int i = 0; i < 300; ++i) {
        const QByteArray number = QByteArray::number(i).rightJustified(3, '0');
        QVERIFY(many.write("first/applications/app" + QString::fromLatin1(number) + ".desktop",
                           DesktopEntryTree::entry("Application " + number, "sh", icon)));
    }
    many.point();
    ApplicationsDialog dialog;
    dialog.setApplications(InstalledApplications::scan());
    m_tree.point();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Lines read their icons as they are painted. Once the first paint is done, one more that ends
    // inside repaint() has read whatever the lines in view need: the count is final until a scroll.
    QTRY_VERIFY(dialog.model()->loadedIconCount() > 0);
    dialog.list()->viewport()->repaint();
    QCOMPARE(dialog.model()->rowCount(), 300);
    const int onScreen = dialog.model()->loadedIconCount();
    QVERIFY(onScreen > 0);
    QVERIFY2(onScreen < 30, qPrintable(QString::number(onScreen)));

    // Scrolled to the end, the last lines get theirs.
    dialog.list()->verticalScrollBar()->setValue(dialog.list()->verticalScrollBar()->maximum());
    dialog.list()->viewport()->repaint();
    QVERIFY(dialog.model()->loadedIconCount() > onScreen);
    QVERIFY(dialog.model()->loadedIconCount() < 2 * onScreen + 5);
}

QTEST_MAIN(TestApplicationsDialog)
#include "tst_applicationsdialog.moc"
