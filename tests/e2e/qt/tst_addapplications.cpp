// SPDX-License-Identifier: GPL-3.0-or-later
// Installed applications added inside the real program: main() points the desktop's data folders at a
// tree of desktop entries made here and hands over to runInstanceProgram on an empty catalogue; the
// checks run from its event loop, in order, and the last one quits through the window's Quit action.
// The rows the dialog stores are compared with the rows a drop of the same desktop files stores.

#include "../../support/DesktopEntryTree.h"
#include "../../support/ModalAnswer.h"
#include "AppHarness.h"
#include "CatalogueQuery.h"
#include "dialogs/ApplicationsDialog.h"
#include "models/CategoryItemModel.h"
#include "models/InstalledApplicationModel.h"
#include "store/Category.h"
#include "widgets/IconBoxTreeWidget.h"
#include "widgets/MainWindow.h"

#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>

namespace {

DesktopEntryTree *g_entries = nullptr;

using CatalogueQuery::number;
using CatalogueQuery::rows;

// The stored run items of a category, every column a drop or the dialog fills, in their order.
QList<QVariantList> itemsOf(int categoryId)
{
    return rows(QString("SELECT name, filePath, arguments, workingDirectory, iconPath, iconData FROM RunItem "
                        "WHERE cat_id = %1 ORDER BY position")
                    .arg(categoryId));
}

// What the user did in the applications dialog, and what it showed.
struct DialogVisit
{
    QStringList names;
    bool newCategory = false;
    QStringList categories;
};

} // namespace

class AddApplicationsTest : public QObject
{
    Q_OBJECT

public:
    MainWindow *window() const { return AppHarness::mainWindow(); }
    bool quitRequested() const { return m_quitRequested; }

private slots:
    void initTestCase();
    void firstStartShowsTheHint();
    void addedWithoutCategory();
    void sameAsADrop();
    void addedToChosenCategory();
    void cancelled();
    void quit();

private:
    IconBoxTreeWidget *tree() const { return window()->treeWidget(); }
    CategoryItemModel *model() const { return qobject_cast<CategoryItemModel *>(tree()->model()); }
    int categoryId(const QString &name) const
    {
        return number(QString("SELECT cat_id FROM Category WHERE name = '%1'").arg(name));
    }
    // Opens the dialog with the tool bar's action; `tick` names the lines to tick, `category` the row
    // of the category box to choose (-1: leave it), and `add` says whether Add or Cancel ends it.
    DialogVisit runDialog(const QStringList &tick, int category, bool add);

    bool m_quitRequested = false;
};

DialogVisit AddApplicationsTest::runDialog(const QStringList &tick, int category, bool add)
{
    DialogVisit visit;
    bool answered = false;
    answerNextModal<ApplicationsDialog>(
        [&](ApplicationsDialog *dialog) {
            QTreeView *list = dialog->list();
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QModelIndex index = list->model()->index(row, 0);
                visit.names << index.data().toString();
                if (tick.contains(index.data().toString()))
                    list->model()->setData(index, Qt::Checked, Qt::CheckStateRole);
            }
            visit.newCategory = dialog->categoryBox()->isEditable();
            for (int i = 0; i < dialog->categoryBox()->count(); ++i)
                visit.categories << dialog->categoryBox()->itemText(i);
            if (category >= 0)
                dialog->categoryBox()->setCurrentIndex(category);
            if (add)
                QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
            else
                dialog->reject();
        },
        &answered);
    auto *action = window()->findChild<QAction *>("addApplicationsAction");
    if (action)
        action->trigger();
    if (!answered)
        visit.names = QStringList{"(no dialog)"};
    return visit;
}

void AddApplicationsTest::initTestCase()
{
    QVERIFY(window());
    QVERIFY(model());
    QCOMPARE(model()->rowCount(), 0);
}

void AddApplicationsTest::firstStartShowsTheHint()
{
    // The empty tree is not blank: something is written across its middle.
    QWidget *viewport = tree()->viewport();
    const QImage picture = viewport->grab().toImage();
    const QRgb background = picture.pixel(2, 2);
    int ink = 0;
    for (int y = picture.height() / 3; y < 2 * picture.height() / 3; ++y) {
        for (int x = 0; x < picture.width(); ++x)
            ink += picture.pixel(x, y) != background ? 1 : 0;
    }
    QVERIFY2(ink > 100, qPrintable(QString::number(ink)));
    QVERIFY(AppHarness::saveArtefact(window(), "addapplications", "first-start.png"));
}

void AddApplicationsTest::addedWithoutCategory()
{
    const DialogVisit visit = runDialog({"Console", "Text Editor", "Themed"}, -1, true);
    // The winning entries only, by name.
    QCOMPARE(visit.names, QStringList({"Console", "Text Editor", "Themed"}));
    QVERIFY(visit.newCategory);
    QCOMPARE(visit.categories, QStringList{"Applications"});

    // A category was made for them, and shows them open.
    QCOMPARE(model()->rowCount(), 1);
    const int id = categoryId("Applications");
    QVERIFY(id > 0);
    QCOMPARE(number(QString("SELECT position FROM Category WHERE cat_id = %1").arg(id)), 0);
    QVERIFY(tree()->isExpanded(model()->indexOfCategory(id)));
    const QList<QVariantList> items = itemsOf(id);
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(1).mid(0, 5),
             QVariantList({"Text Editor", QStandardPaths::findExecutable("env"), "--verbose",
                           g_entries->path("work"), QString(PEXO_TEST_DATA_DIR "/shortcuts/red.png:0")}));
    QCOMPARE(model()->categories().first()->runItems().size(), 3);
}

void AddApplicationsTest::sameAsADrop()
{
    // A second category, made with the tool bar's plus.
    answerNextModal<QInputDialog>([](QInputDialog *input) {
        input->setTextValue("Dropped");
        input->accept();
    });
    window()->findChild<QAction *>("addCategoryAction")->trigger();
    const int dropped = categoryId("Dropped");
    QVERIFY(dropped > 0);

    // The desktop files that won, dropped on its grid.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(g_entries->path("first/applications/console.desktop")),
                  QUrl::fromLocalFile(g_entries->path("home/applications/editor.desktop")),
                  QUrl::fromLocalFile(g_entries->path("first/applications/vendor/themed.desktop"))});
    tree()->collapse(model()->indexOfCategory(categoryId("Applications")));
    // The grid's row moves up once the tree lays itself out again.
    const QModelIndex gridRow = model()->index(0, 0, model()->indexOfCategory(dropped));
    const auto gridCentre = [&]() { return tree()->visualRect(gridRow).center(); };
    QTRY_VERIFY(tree()->viewport()->rect().contains(gridCentre()) &&
                tree()->indexAt(gridCentre()) == gridRow);
    const QPoint onGrid = gridCentre();
    const Qt::DropActions offered = Qt::CopyAction | Qt::LinkAction;
    QDragEnterEvent enter(onGrid, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree()->viewport(), &enter);
    QDragMoveEvent move(onGrid, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree()->viewport(), &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(onGrid, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree()->viewport(), &drop);

    // Field by field, icon bytes included.
    const QList<QVariantList> viaDialog = itemsOf(categoryId("Applications"));
    const QList<QVariantList> viaDrop = itemsOf(dropped);
    QCOMPARE(viaDrop.size(), 3);
    for (int i = 0; i < 3; ++i) {
        for (int column = 0; column < 6; ++column)
            QCOMPARE(viaDialog.at(i).at(column), viaDrop.at(i).at(column));
    }
}

void AddApplicationsTest::addedToChosenCategory()
{
    const int dropped = categoryId("Dropped");
    tree()->collapse(model()->indexOfCategory(dropped));
    const DialogVisit visit = runDialog({"Console"}, 1, true);
    QVERIFY(!visit.newCategory);
    QCOMPARE(visit.categories, QStringList({"Applications", "Dropped"}));
    QCOMPARE(model()->rowCount(), 2);
    const QList<QVariantList> items = itemsOf(dropped);
    QCOMPARE(items.size(), 4);
    QCOMPARE(items.last(), items.first());
    QCOMPARE(itemsOf(categoryId("Applications")).size(), 3);
    // The closed category opened to show what was added.
    QVERIFY(tree()->isExpanded(model()->indexOfCategory(dropped)));
}

void AddApplicationsTest::cancelled()
{
    const int changes = number("SELECT total_changes()");
    const DialogVisit visit = runDialog({"Console", "Themed"}, 0, false);
    QCOMPARE(visit.names.size(), 3);
    QCOMPARE(number("SELECT total_changes()"), changes);
    QCOMPARE(number("SELECT count(*) FROM RunItem"), 7);
}

void AddApplicationsTest::quit()
{
    QVERIFY(AppHarness::saveArtefact(window(), "addapplications", "final.png"));
    m_quitRequested = true;
    window()->findChild<QAction *>("quitAction")->trigger();
}

int main(int argc, char **argv)
{
    const AppHarness::WorkFolder work;
    if (!work.isCurrent())
        return 1;
    // The machine's applications: the user's editor hides the system's, one entry in a vendor folder
    // with a theme icon that no theme has, one the menu does not show.
    DesktopEntryTree entries;
    const QByteArray red = PEXO_TEST_DATA_DIR "/shortcuts/red.png";
    using T = DesktopEntryTree;
    const bool written =
        entries.isValid() && QDir().mkpath(entries.path("work")) &&
        entries.write("home/applications/editor.desktop",
                      T::entry("Text Editor", "env --verbose %F",
                               "Path=" + entries.path("work").toUtf8() + "\nIcon=" + red + "\n")) &&
        entries.write("first/applications/editor.desktop", T::entry("Old Editor", "sh")) &&
        entries.write("first/applications/console.desktop",
                      T::entry("Console", "sh -i", "Terminal=true\n")) &&
        entries.write("first/applications/vendor/themed.desktop",
                      T::entry("Themed", "sh %U", "Icon=pexo-no-such-theme-icon\n")) &&
        entries.write("second/applications/settings.desktop", T::entry("Settings", "sh", "NoDisplay=true\n"));
    if (!written) {
        fprintf(stderr, "FAIL: cannot write the desktop entries\n");
        return 1;
    }
    entries.point();
    qputenv("LANGUAGE", "en");
    g_entries = &entries;

    AddApplicationsTest test;
    const AppHarness::ProgramRun run =
        AppHarness::runWithChecks(argc, argv, [&test, argc, argv](MainWindow *window) {
            const QPointer<MainWindow> guard(window);
            const int result = QTest::qExec(&test, argc, argv);
            if (!test.quitRequested())
                AppHarness::quitLater(guard);
            return result;
        });
    return AppHarness::outcome(run);
}

#include "tst_addapplications.moc"
