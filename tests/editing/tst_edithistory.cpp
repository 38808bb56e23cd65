// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue's undo history with the real parts: a catalogue file in a temporary folder, the store,
// the category model in a real main window's tree, and the history wired as the controller wires it.
// After every change the catalogue is read three ways, which must agree: the models (what the window
// shows), the file (by SQL, positions included), and the store's own load of it.

#include "editing/EditHistory.h"
#include "editing/RunItemCommands.h"
#include "models/CategoryItemModel.h"
#include "store/Category.h"
#include "store/DataManager.h"
#include "store/RunItem.h"
#include "widgets/FilterLineEdit.h"
#include "widgets/GridPool.h"
#include "widgets/IconBoxTreeWidget.h"
#include "widgets/MainWindow.h"
#include "widgets/RunItemListWidget.h"

#include <QAction>
#include <QBuffer>
#include <QCryptographicHash>
#include <QMimeData>
#include <QRandomGenerator>
#include <QSortFilterProxyModel>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

QPixmap solidIcon(const QString &name)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(QColor::fromHsv(int(qHash(name) % 360), 200, 220));
    return pixmap;
}

RunItem *newItem(const QString &name)
{
    auto *item = new RunItem;
    item->setName(name);
    item->setFilePath("/usr/bin/" + name);
    item->setArguments("--name " + name);
    item->setWorkingDirectory("/srv/" + name);
    item->setIconPath("/icons/" + name + ".png:1");
    item->setIcon(solidIcon(name));
    return item;
}

// The bytes the store writes for an item's icon.
QByteArray iconBytes(const RunItem *item)
{
    if (!item->encodedIcon().isNull())
        return item->encodedIcon();
    QByteArray bytes("");
    const QImage image = item->icon().toImage();
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", -1);
    return bytes;
}

QString describeItem(int position, const QString &name, const QString &filePath, const QString &arguments,
                     const QString &workingDirectory, const QString &iconPath, const QByteArray &icon)
{
    const QByteArray hash = QCryptographicHash::hash(icon, QCryptographicHash::Md5).toHex().left(8);
    return QString("  %1 %2|%3|%4|%5|%6|%7")
        .arg(position)
        .arg(name, filePath, arguments, workingDirectory, iconPath, QString::fromLatin1(hash));
}

// A catalogue as lines: each category with its position, then its items with theirs and every field.
QStringList describe(const QList<Category *> &categories, bool byRow)
{
    QStringList lines;
    for (int row = 0; row < categories.size(); ++row) {
        const Category *category = categories.at(row);
        lines << QString("%1 %2").arg(byRow ? row : category->position()).arg(category->name());
        const QList<RunItem *> &items = category->runItems();
        for (int index = 0; index < items.size(); ++index) {
            const RunItem *item = items.at(index);
            lines << describeItem(byRow ? index : item->position(), item->name(), item->filePath(),
                                  item->arguments(), item->workingDirectory(), item->iconPath(),
                                  iconBytes(item));
        }
    }
    return lines;
}

// The file as SQL reads it, in stored order with the stored positions.
QStringList describeFile()
{
    QStringList lines;
    QSqlQuery categories(QSqlDatabase::database());
    if (!categories.exec("SELECT cat_id, position, name FROM Category ORDER BY position, cat_id"))
        return {"no categories: " + categories.lastError().text()};
    while (categories.next()) {
        lines << QString("%1 %2").arg(categories.value(1).toInt()).arg(categories.value(2).toString());
        QSqlQuery items(QSqlDatabase::database());
        items.exec(QString("SELECT position, name, filePath, arguments, workingDirectory, iconPath, iconData "
                           "FROM RunItem WHERE cat_id = %1 ORDER BY position, ri_id")
                       .arg(categories.value(0).toInt()));
        while (items.next())
            lines << describeItem(items.value(0).toInt(), items.value(1).toString(),
                                  items.value(2).toString(), items.value(3).toString(),
                                  items.value(4).toString(), items.value(5).toString(),
                                  items.value(6).toByteArray());
    }
    return lines;
}

// Everything the program wires between the store, the models, the tree and the history.
struct Program
{
    Program()
    {
        store = std::make_unique<DataManager>();
        window = std::make_unique<MainWindow>();
        tree = window->treeWidget();
        model = new CategoryItemModel;
        tree->setModel(model);
        QObject::connect(tree, &IconBoxTreeWidget::deleteCategoryRequested, model,
                         &CategoryItemModel::deleteCategoryByIndex);
        QObject::connect(model, &CategoryItemModel::runItemMoved, store.get(),
                         &DataManager::updateRunItemCategory);
        QObject::connect(model, &CategoryItemModel::runItemPositionChanged, store.get(),
                         &DataManager::updateItemPositions);
        history = std::make_unique<EditHistory>(Catalogue{store.get(), model, tree}, window.get());
        model->setRunItemRemovalHandler(
            [this](std::unique_ptr<RunItem> runItem) { history->runItemRemoved(std::move(runItem)); });
        model->setCategoryRemovalHandler(
            [this](std::unique_ptr<Category> category) { history->categoryRemoved(std::move(category)); });
        model->setCategories(store->loadCategories());
        tree->expandAll();
        window->resize(500, 700);
        window->show();
    }
    ~Program()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        history.reset();
        store.reset();
    }
    Q_DISABLE_COPY_MOVE(Program)

    Category *category(const QString &name) const
    {
        for (Category *category : model->categories())
            if (category->name() == name)
                return category;
        return nullptr;
    }
    RunItem *item(const QString &name) const
    {
        for (Category *category : model->categories())
            for (RunItem *item : category->runItems())
                if (item->name() == name)
                    return item;
        return nullptr;
    }
    RunItemListWidget *grid(const Category *category) const
    {
        return tree->grids()->gridAt(int(model->categories().indexOf(category)));
    }
    QSortFilterProxyModel *proxy(const Category *category) const
    {
        return static_cast<QSortFilterProxyModel *>(grid(category)->model());
    }
    QStringList names(const QString &categoryName) const
    {
        QStringList result;
        for (const RunItem *item : category(categoryName)->runItems())
            result << item->name();
        return result;
    }

    Category *addCategory(const QString &name)
    {
        history->addCategory(name);
        return category(name);
    }
    // Files dropped on a category: the tree hands each new item to the controller.
    void drop(const QStringList &names, Category *target)
    {
        for (const QString &name : names)
            history->addRunItem(newItem(name), target);
    }
    // The files of one drop arrive in one pass of the event loop and make one step; whatever follows the
    // drop comes in a later pass. Delivering what is posted now ends the pass.
    static void endDrop() { QTest::qWait(0); }
    // The Delete key on the item's icon.
    void pressDelete(RunItem *item)
    {
        Category *category = model->categoryOfRunItem(item);
        RunItemListWidget *grid = this->grid(category);
        const QModelIndex index = proxy(category)->index(int(category->runItems().indexOf(item)), 0);
        grid->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(grid, Qt::Key_Delete);
    }
    // The item's icon dragged onto the icon at `row` of the target's grid, or onto its empty part (-1).
    bool drag(RunItem *item, Category *target, int row)
    {
        Category *source = model->categoryOfRunItem(item);
        QSortFilterProxyModel *from = proxy(source);
        QSortFilterProxyModel *to = proxy(target);
        const std::unique_ptr<QMimeData> payload(
            from->mimeData({from->index(int(source->runItems().indexOf(item)), 0)}));
        return to->dropMimeData(payload.get(), Qt::MoveAction, -1, -1,
                                row < 0 ? QModelIndex() : to->index(row, 0));
    }
    void pressKeys(Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(tree, key, modifiers); }
    QString status() const { return window->statusBar()->currentMessage(); }

    // The models, the file and a load of it agree.
    bool consistent(QStringList *shown = nullptr, QStringList *stored = nullptr)
    {
        const QStringList fromModels = describe(model->categories(), true);
        // The file first: loading would repair positions that are not 0..n-1.
        const QStringList fromFile = describeFile();
        const QList<Category *> loaded = store->loadCategories();
        const QStringList fromLoad = describe(loaded, false);
        qDeleteAll(loaded);
        if (shown)
            *shown = fromModels;
        if (stored)
            *stored = fromFile;
        if (fromModels != fromFile || fromLoad != fromFile) {
            qWarning().noquote() << "models:" << fromModels << "\nfile:" << fromFile << "\nload:" << fromLoad;
            return false;
        }
        return true;
    }

    std::unique_ptr<DataManager> store;
    std::unique_ptr<MainWindow> window;
    IconBoxTreeWidget *tree = nullptr;
    CategoryItemModel *model = nullptr; // owned by the tree
    std::unique_ptr<EditHistory> history;
};

bool execute(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database());
    return query.exec(sql);
}

} // namespace

class TestEditHistory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void orderComesBackAfterDeletesAndAdds();
    void orderSurvivesRandomChanges_data();
    void orderSurvivesRandomChanges();
    void undoAndRedoEachKind_data();
    void undoAndRedoEachKind();
    void deletedItemComesBackWhereItWas();
    void oneDropIsOneStep();
    void refusedChangesChangeNothing_data();
    void refusedChangesChangeNothing();
    void refusedCategoryDeleteComesBack();
    void fullDiskChangesNothing();
    void refusedUndoStaysUndoable();
    void keysReachTheHistory();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_startDir;
};

void TestEditHistory::init()
{
    m_startDir = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestEditHistory::cleanup()
{
    QDir::setCurrent(m_startDir);
    m_dir.reset();
}

// Drop a, b, c, d; delete a, then b; drop e, f: the next start shows c d e f.
void TestEditHistory::orderComesBackAfterDeletesAndAdds()
{
    {
        Program program;
        Category *tools = program.addCategory("Tools");
        QVERIFY(tools);
        program.drop({"a", "b", "c", "d"}, tools);
        program.endDrop();
        program.pressDelete(program.item("a"));
        program.pressDelete(program.item("b"));
        program.drop({"e"}, tools);
        program.endDrop();
        program.drop({"f"}, tools);
        QCOMPARE(program.names("Tools"), QStringList({"c", "d", "e", "f"}));
        QVERIFY(program.consistent());
    }
    Program restarted;
    QCOMPARE(restarted.names("Tools"), QStringList({"c", "d", "e", "f"}));
    QVERIFY(restarted.consistent());
}

void TestEditHistory::orderSurvivesRandomChanges_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 7u, 2024u})
        QTest::addRow("seed %u", seed) << seed;
}

// Adds, inserts (an item dragged in at a place), deletes, moves, undos and redos in a seeded random
// order: after every step the file holds what the window shows, and after a restart the window shows
// it again.
void TestEditHistory::orderSurvivesRandomChanges()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    QStringList shownAtQuit;
    {
        Program program;
        QList<Category *> categories;
        for (const char *name : {"One", "Two", "Three"})
            categories << program.addCategory(QString::fromLatin1(name));
        int made = 0;
        const auto anyItem = [&]() -> RunItem * {
            QList<RunItem *> all;
            for (Category *category : program.model->categories())
                all += category->runItems();
            return all.isEmpty() ? nullptr : all.at(random.bounded(int(all.size())));
        };
        for (int step = 0; step < 300; ++step) {
            const int kind = random.bounded(100);
            RunItem *item = anyItem();
            Category *target = categories.at(random.bounded(int(categories.size())));
            if (kind < 25 || !item) {
                QStringList names;
                for (int n = random.bounded(1, 4); n > 0; --n)
                    names << QString("item%1").arg(++made);
                program.drop(names, target);
            } else if (kind < 45) {
                program.pressDelete(item);
            } else if (kind < 70) {
                // Onto an icon (it takes that place) or onto the empty part (it goes last).
                const int count = int(target->runItems().size());
                QVERIFY(program.drag(item, target, count == 0 ? -1 : random.bounded(-1, count)));
            } else if (kind < 88) {
                program.history->undo();
            } else {
                program.history->redo();
            }
            program.endDrop(); // the drop of the next step is another one
            QStringList shown;
            QStringList stored;
            QVERIFY2(program.consistent(&shown, &stored), qPrintable(QString("after step %1").arg(step)));
        }
        shownAtQuit = describe(program.model->categories(), true);
        QVERIFY(program.history->stack().count() > 50);
    }
    Program restarted;
    QCOMPARE(describe(restarted.model->categories(), true), shownAtQuit);
}

void TestEditHistory::undoAndRedoEachKind_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind :
         {"add items", "delete item", "move within", "move across", "move across to the end", "edit item",
          "add category", "rename category", "delete category", "move category"})
        QTest::addRow("%s", kind) << QString::fromLatin1(kind);
}

// Each kind of change, undone and redone: every step is in the file at once and the window shows the
// file; after the undo the catalogue is as before, after the redo as after the change (icon bytes
// included), and undo and redo once more give the same again.
void TestEditHistory::undoAndRedoEachKind()
{
    QFETCH(QString, kind);
    Program program;
    Category *tools = program.addCategory("Tools");
    Category *games = program.addCategory("Games");
    Category *empty = program.addCategory("Empty");
    program.drop({"a", "b", "c"}, tools);
    program.drop({"x", "y"}, games);
    program.endDrop();
    program.tree->collapse(program.model->index(1, 0)); // Games is closed
    const int stepsBefore = program.history->stack().index();
    QStringList before;
    QVERIFY(program.consistent(&before));

    if (kind == "add items") {
        program.drop({"d", "e"}, tools);
    } else if (kind == "delete item") {
        program.pressDelete(program.item("b"));
    } else if (kind == "move within") {
        QVERIFY(program.drag(program.item("a"), tools, 2));
    } else if (kind == "move across") {
        QVERIFY(program.drag(program.item("b"), games, 1));
    } else if (kind == "move across to the end") {
        QVERIFY(program.drag(program.item("a"), empty, -1));
    } else if (kind == "edit item") {
        RunItemFields fields = RunItemFields::of(*program.item("c"));
        fields.name = "c edited";
        fields.arguments.clear();
        fields.encodedIcon.clear();
        fields.icon = solidIcon("other");
        program.history->editRunItem(program.item("c"), fields);
    } else if (kind == "add category") {
        QVERIFY(program.addCategory("New"));
    } else if (kind == "rename category") {
        program.history->renameCategory(games, "Plays");
    } else if (kind == "delete category") {
        emit program.tree->deleteCategoryRequested(program.model->index(0, 0));
        QVERIFY(program.status().contains("Ctrl+Z"));
    } else if (kind == "move category") {
        emit program.tree->moveCategoryRequested(program.model->index(0, 0), 2);
    }
    QCOMPARE(program.history->stack().index(), stepsBefore + 1);
    QStringList after;
    QVERIFY(program.consistent(&after));
    QVERIFY(after != before);
    const bool gamesOpen =
        program.tree->isExpanded(program.model->index(int(program.model->categories().indexOf(games)), 0));

    for (int round = 0; round < 2; ++round) {
        program.history->undo();
        QStringList shown;
        QVERIFY(program.consistent(&shown));
        QCOMPARE(shown, before);
        QCOMPARE(program.status(), "Undone: " + program.history->stack().redoText());
        program.history->redo();
        QVERIFY(program.consistent(&shown));
        QCOMPARE(shown, after);
    }
    // Rows keep their open or closed state through it all.
    const qsizetype gamesRow = program.model->categories().indexOf(games);
    if (gamesRow >= 0)
        QCOMPARE(program.tree->isExpanded(program.model->index(int(gamesRow), 0)), gamesOpen);
    // The last step is in the file: a restart shows it.
    program.history.reset();
    const QStringList shownAtQuit = describe(program.model->categories(), true);
    program.window.reset();
    program.store.reset();
    Program restarted;
    QCOMPARE(describe(restarted.model->categories(), true), shownAtQuit);
}

// A deleted item comes back at its place with all its fields and the very bytes of its icon, under a
// new key; a command made before the delete still finds it.
void TestEditHistory::deletedItemComesBackWhereItWas()
{
    {
        // An icon stored by someone else, with bytes that encoding the picture anew would not give.
        Program program;
        Category *tools = program.addCategory("Tools");
        program.drop({"a", "b", "c"}, tools);
        QImage picture = solidIcon("b").toImage();
        picture.setText("Comment", "drawn elsewhere");
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        QVERIFY(execute(QString("UPDATE RunItem SET iconData = x'%1' WHERE name = 'b'")
                            .arg(QString::fromLatin1(png.toHex()))));
    }
    Program program;
    Category *tools = program.category("Tools");
    RunItem *b = program.item("b");
    QVERIFY(!b->icon().isNull()); // shown, so decoded
    const int oldKey = b->id();
    QSqlQuery query(QSqlDatabase::database());
    QVERIFY(query.exec("SELECT iconData FROM RunItem WHERE name = 'b'") && query.next());
    const QByteArray storedIcon = query.value(0).toByteArray();
    QVERIFY(storedIcon.contains("drawn elsewhere"));

    // A move before the delete, which the undo of the move must still be able to take back.
    QVERIFY(program.drag(b, tools, 0));
    QCOMPARE(program.names("Tools"), QStringList({"b", "a", "c"}));
    program.pressDelete(b);
    QCOMPARE(program.names("Tools"), QStringList({"a", "c"}));
    QCOMPARE(program.status(), QString("Deleted \u201cb\u201d. Press Ctrl+Z to bring it back."));
    QVERIFY(program.window->undoAction()->isEnabled());
    QCOMPARE(program.window->undoAction()->toolTip(), QString("Undo Delete \u201cb\u201d"));

    program.history->undo();
    QCOMPARE(program.names("Tools"), QStringList({"b", "a", "c"}));
    QCOMPARE(program.item("b"), b);
    QVERIFY(b->id() > oldKey);
    QVERIFY(query.exec(QString("SELECT iconData, position FROM RunItem WHERE ri_id = %1").arg(b->id())) &&
            query.next());
    QCOMPARE(query.value(0).toByteArray(), storedIcon);
    QCOMPARE(query.value(1).toInt(), 0);
    QCOMPARE(program.window->undoAction()->toolTip(), QString("Undo Move \u201cb\u201d"));
    QVERIFY(program.consistent());

    program.history->undo();
    QCOMPARE(program.names("Tools"), QStringList({"a", "b", "c"}));
    QVERIFY(program.consistent());
}

// The files of one drop come and go together.
void TestEditHistory::oneDropIsOneStep()
{
    Program program;
    Category *tools = program.addCategory("Tools");
    program.drop({"a"}, tools);
    program.endDrop();
    const int steps = program.history->stack().count();
    program.drop({"b", "c", "d"}, tools);
    QCOMPARE(program.history->stack().count(), steps + 1);
    QCOMPARE(program.history->stack().undoText(), QString("Add 3 items"));
    program.endDrop();
    program.drop({"e"}, tools);
    QCOMPARE(program.history->stack().count(), steps + 2);

    program.history->undo();
    program.history->undo();
    QCOMPARE(program.names("Tools"), QStringList({"a"}));
    QVERIFY(program.consistent());
    program.history->redo();
    QCOMPARE(program.names("Tools"), QStringList({"a", "b", "c", "d"}));
    QVERIFY(program.consistent());
}

void TestEditHistory::refusedChangesChangeNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("readOnly"); // refused at the start of the change, or at its first write
    for (const char *kind :
         {"add items", "delete item", "move within", "move across", "move across to the end", "edit item",
          "add category", "rename category", "delete category", "move category"}) {
        QTest::addRow("%s, read-only", kind) << QString::fromLatin1(kind) << true;
        QTest::addRow("%s, write refused", kind) << QString::fromLatin1(kind) << false;
    }
}

// With the catalogue refusing the change (as a read-only file, or a disk that fills up halfway), no
// change shows: the window stays as the file is, the history gains nothing, and the status bar says it
// was not saved.
void TestEditHistory::refusedChangesChangeNothing()
{
    QFETCH(QString, kind);
    QFETCH(bool, readOnly);
    Program program;
    Category *tools = program.addCategory("Tools");
    Category *games = program.addCategory("Games");
    program.drop({"a", "b", "c"}, tools);
    program.drop({"x"}, games);
    program.endDrop();
    QStringList before;
    QVERIFY(program.consistent(&before));
    const int steps = program.history->stack().count();

    const QStringList refusals{"INSERT ON Category", "UPDATE ON Category", "DELETE ON Category",
                               "INSERT ON RunItem",  "UPDATE ON RunItem",  "DELETE ON RunItem"};
    if (readOnly) {
        QVERIFY(execute("PRAGMA query_only = ON"));
    } else {
        for (int i = 0; i < refusals.size(); ++i)
            QVERIFY(
                execute(QString("CREATE TEMP TRIGGER refuse%1 BEFORE %2 BEGIN SELECT RAISE(ABORT, 'no room "
                                "left'); END")
                            .arg(i)
                            .arg(refusals.at(i))));
    }
    if (kind == "add items") {
        program.drop({"d"}, tools);
    } else if (kind == "delete item") {
        program.pressDelete(program.item("b"));
    } else if (kind == "move within") {
        QVERIFY(program.drag(program.item("a"), tools, 2));
    } else if (kind.startsWith("move across")) {
        QVERIFY(program.drag(program.item("b"), games, kind.endsWith("end") ? -1 : 0));
    } else if (kind == "edit item") {
        RunItemFields fields = RunItemFields::of(*program.item("c"));
        fields.name = "c edited";
        program.history->editRunItem(program.item("c"), fields);
    } else if (kind == "add category") {
        program.history->addCategory("New");
    } else if (kind == "rename category") {
        program.history->renameCategory(games, "Plays");
    } else if (kind == "delete category") {
        emit program.tree->deleteCategoryRequested(program.model->index(0, 0));
        // It is put back once the model is done with the removal.
        QTRY_VERIFY(program.category("Tools"));
    } else if (kind == "move category") {
        emit program.tree->moveCategoryRequested(program.model->index(0, 0), 1);
    }
    QVERIFY(execute("PRAGMA query_only = OFF"));
    for (int i = 0; i < refusals.size(); ++i)
        execute(QString("DROP TRIGGER IF EXISTS refuse%1").arg(i));

    QCOMPARE(program.history->stack().count(), steps);
    QVERIFY2(program.status().startsWith("Not saved: "), qPrintable(program.status()));
    QVERIFY2(program.status().contains(readOnly ? QString("readonly") : QString("no room left")),
             qPrintable(program.status()));
    QStringList shown;
    QVERIFY(program.consistent(&shown));
    QCOMPARE(shown, before);
    // The grids show what the models hold.
    for (Category *category : program.model->categories())
        QCOMPARE(program.proxy(category)->rowCount(), int(category->runItems().size()));
}

void TestEditHistory::refusedCategoryDeleteComesBack()
{
    Program program;
    program.addCategory("Tools");
    Category *games = program.addCategory("Games");
    program.addCategory("Office");
    program.drop({"x", "y"}, games);
    program.tree->collapse(program.model->index(1, 0));
    QVERIFY(execute("PRAGMA query_only = ON"));
    emit program.tree->deleteCategoryRequested(program.model->index(1, 0));
    QVERIFY(execute("PRAGMA query_only = OFF"));
    // It is put back once the model is done with the removal.
    QTRY_COMPARE(program.model->categories().indexOf(games), 1);
    QVERIFY(!program.tree->isExpanded(program.model->index(1, 0)));
    QCOMPARE(program.names("Games"), QStringList({"x", "y"}));
    QCOMPARE(program.proxy(games)->rowCount(), 2);
    QVERIFY(program.consistent());
    // It is the catalogue's again, like any other category: a delete now goes through.
    emit program.tree->deleteCategoryRequested(program.model->index(1, 0));
    QVERIFY(!program.category("Games"));
    QVERIFY(program.consistent());
}

// A file-size limit makes the catalogue's log unable to grow, as a full disk would: the commit fails.
void TestEditHistory::fullDiskChangesNothing()
{
    Program program;
    Category *tools = program.addCategory("Tools");
    Category *games = program.addCategory("Games");
    program.drop({"a", "b"}, tools);
    program.drop({"x", "y"}, games);
    program.endDrop();
    QStringList before;
    QVERIFY(program.consistent(&before));
    const int steps = program.history->stack().count();
    // Icons of noise, which do not compress: a few pages each.
    QRandomGenerator random(5);
    const auto noisyItem = [&random](const QString &name) {
        QImage image(32, 32, QImage::Format_ARGB32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                image.setPixel(x, y, random.generate());
        RunItem *item = newItem(name);
        item->setIcon(QPixmap::fromImage(image));
        return item;
    };

    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    const qint64 largest = std::max(QFileInfo("Pexo.sqlite").size(), QFileInfo("Pexo.sqlite-wal").size());
    rlimit limit = saved;
    limit.rlim_cur = rlim_t(largest);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    {
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previousHandler);
        });
        for (int i = 0; i < 20; ++i)
            program.history->addRunItem(noisyItem(QString("noise%1").arg(i)), tools);
        QVERIFY2(program.status().startsWith("Not saved: Add"), qPrintable(program.status()));
        emit program.tree->deleteCategoryRequested(program.model->index(1, 0));
        QTRY_VERIFY(program.category("Games"));
    }
    QVERIFY2(program.status().startsWith("Not saved: Delete category"), qPrintable(program.status()));
    QCOMPARE(program.history->stack().count(), steps);
    QStringList shown;
    QVERIFY(program.consistent(&shown));
    QCOMPARE(shown, before);

    // With room again, the same changes go through.
    program.history->addRunItem(noisyItem("noise"), tools);
    emit program.tree->deleteCategoryRequested(program.model->index(1, 0));
    QCOMPARE(program.names("Tools"), QStringList({"a", "b", "noise"}));
    QVERIFY(!program.category("Games"));
    QVERIFY(program.consistent());
}

// An undo or a redo that the catalogue refuses leaves the catalogue, the window and the history as
// they were: the same step can be undone later.
void TestEditHistory::refusedUndoStaysUndoable()
{
    Program program;
    Category *tools = program.addCategory("Tools");
    program.drop({"a", "b", "c"}, tools);
    program.pressDelete(program.item("b"));
    QStringList deleted;
    QVERIFY(program.consistent(&deleted));
    const int index = program.history->stack().index();

    QVERIFY(execute("PRAGMA query_only = ON"));
    program.history->undo();
    QVERIFY(execute("PRAGMA query_only = OFF"));
    QCOMPARE(program.history->stack().index(), index);
    QVERIFY(program.status().startsWith("Not saved: undo of Delete"));
    QStringList shown;
    QVERIFY(program.consistent(&shown));
    QCOMPARE(shown, deleted);

    program.history->undo();
    QCOMPARE(program.names("Tools"), QStringList({"a", "b", "c"}));
    QVERIFY(program.consistent());

    QVERIFY(execute("PRAGMA query_only = ON"));
    program.history->redo();
    QVERIFY(execute("PRAGMA query_only = OFF"));
    QCOMPARE(program.history->stack().index(), index - 1);
    QVERIFY(program.status().startsWith("Not saved: redo of Delete"));
    QCOMPARE(program.names("Tools"), QStringList({"a", "b", "c"}));
    QVERIFY(program.consistent());
    program.history->redo();
    QCOMPARE(program.names("Tools"), QStringList({"a", "c"}));
    QVERIFY(program.consistent());
}

// Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, also from the filter field when it has no typing of its
// own to undo.
void TestEditHistory::keysReachTheHistory()
{
    Program program;
    Category *tools = program.addCategory("Tools");
    program.drop({"a", "b"}, tools);
    program.endDrop();
    program.pressDelete(program.item("a"));
    QVERIFY(QTest::qWaitForWindowActive(program.window.get()));

    program.pressKeys(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(program.names("Tools"), QStringList({"a", "b"}));
    program.pressKeys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(program.names("Tools"), QStringList({"b"}));
    program.pressKeys(Qt::Key_Z, Qt::ControlModifier);
    program.pressKeys(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(program.names("Tools"), QStringList({"b"}));

    FilterLineEdit *filter = program.window->lineEdit();
    filter->setFocus();
    QTest::keyClick(filter, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(program.names("Tools"), QStringList({"a", "b"}));
    // Typed text is the field's to undo first.
    QTest::keyClicks(filter, "xy");
    QTest::keyClick(filter, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(filter->text(), QString());
    QCOMPARE(program.names("Tools"), QStringList({"a", "b"}));
    QVERIFY(program.consistent());
}

QTEST_MAIN(TestEditHistory)
#include "tst_edithistory.moc"
