// SPDX-License-Identifier: GPL-3.0-or-later
#include "../support/NoDesktopOpener.h"
#include "launch/RunItemStart.h"
#include "models/RunItemListModel.h"
#include "models/RunItemMimePayload.h"
#include "models/RunItemRoles.h"
#include "models/WildcardFilterProxyModel.h"
#include "store/Category.h"
#include "store/RunItem.h"

#include <QAbstractItemModelTester>
#include <QDesktopServices>
#include <QMimeData>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>
#include <QtTest>
#include <memory>

namespace {

// A category of named items with ids 11, 12, ... and positions 0, 1, ...; the model and a tester on it.
struct Fixture
{
    // Builds the category under the given id (7 unless stated), then the model on it with no
    // parent, then the tester. The tester is created last, so it watches the model from its first
    // row count onward and reports any broken model rule as a failure of the running test.
    explicit Fixture(const QStringList &names, int categoryId = 7)
    {
        category.setId(categoryId);
        int position = 0;
        for (const QString &name : names) {
            auto *item = new RunItem;
            // Ids start at 11 and not at 0, so a record or signal that carries an id can't be
            // mistaken for one that carries a row. For example, row 2 has id 13.
            item->setId(11 + position);
            item->setPosition(position++);
            item->setName(name);
            category.addRunItem(item);
        }
        // The model is made only after every item is in the category, so it starts with all the
        // rows and no insert signals.
        model = std::make_unique<RunItemListModel>(&category, nullptr);
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    // Reads the category's own list, not the model, so the result shows the order the category
    // stores after a drop or removal.
    QStringList names() const
    {
        QStringList result;
        for (const RunItem *item : category.runItems())
            result << item->name();
        return result;
    }
    // Positions are the stored numbers. Tests compare them with 0, 1, 2, ... to check that a
    // change renumbers the items without gaps.
    QList<int> positions() const
    {
        QList<int> result;
        for (const RunItem *item : category.runItems())
            result << item->position();
        return result;
    }

    // Members are destroyed in reverse order: tester first, then model, then category. So the
    // model never outlives the category it points at.
    Category category;
    std::unique_ptr<RunItemListModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// Returns an item that belongs to no category; the tests hand it straight to the model or the
// category.
RunItem *newItem(int id, const QString &name, int position = 0)
{
    auto *item = new RunItem;
    item->setId(id);
    item->setName(name);
    item->setPosition(position);
    return item;
}

// Holds the records format only, with no origin format. The model treats such a payload as
// carrying no mark at all, which it accepts. The caller owns the result and wraps it in a
// unique_ptr.
QMimeData *payload(const QList<RunItemMimePayload::Record> &records)
{
    auto *mime = new QMimeData;
    mime->setData(RunItemMimePayload::mimeType(), RunItemMimePayload::encode(records));
    return mime;
}

// Receives what QDesktopServices would hand to the desktop for a "file" URL.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Each URL the desktop services hand to the slot, in order. The tests count them to see
    // whether a start reached the desktop.
    QList<QUrl> urls;
public slots:
    // Must be a slot: QDesktopServices::setUrlHandler calls it by its name, "openUrl".
    void openUrl(const QUrl &url) { urls << url; }
};

} // namespace

class TestRunItemListModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void emptyCategory();
    void roles_data();
    void roles();
    void decoration();
    void toolTipAndMissingFile();
    void addRunItem();
    void insertRunItem_data();
    void insertRunItem();
    void removeRunItemClosesTheGap();
    void takeRunItem();
    void proxyIndexesNameTheItemActedOn();
    void mimeData();
    void dropReorders_data();
    void dropReorders();
    void dropAsksForMovesWhenRequested_data();
    void dropAsksForMovesWhenRequested();
    void refreshRunItem();
    void dropRefusals();
    void dropHandsOtherCategoriesOn();
    void dropFromAnotherProcessIsRefused();
    void dropOfHostilePayloadChangesNothing();
    void detachedModelIsEmpty();
};

void TestRunItemListModel::initTestCase()
{
    // Registered so that QSignalSpy can store RunItem * arguments and value<RunItem *>() can read
    // them back.
    qRegisterMetaType<RunItem *>();
}

void TestRunItemListModel::emptyCategory()
{
    // With no items, index(0, 0) is invalid and data() gives an empty QVariant. The root still
    // accepts drops, so an empty category can take items dragged onto it.
    Fixture f({});
    QCOMPARE(f.model->rowCount(), 0);
    QCOMPARE(f.model->flags(QModelIndex()), Qt::ItemFlags(Qt::ItemIsDropEnabled));
    QVERIFY(!f.model->data(f.model->index(0, 0), Qt::DisplayRole).isValid());
}

void TestRunItemListModel::roles_data()
{
    // Both display and status tip give the item's name. Edit, size hint and user roles give
    // nothing, so views get no editor and no fixed item size from this model.
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");
    QTest::addRow("display") << int(Qt::DisplayRole) << QVariant(QStringLiteral("Notepad"));
    QTest::addRow("status tip") << int(Qt::StatusTipRole) << QVariant(QStringLiteral("Notepad"));
    QTest::addRow("edit") << int(Qt::EditRole) << QVariant();
    QTest::addRow("size hint") << int(Qt::SizeHintRole) << QVariant();
    QTest::addRow("user") << int(Qt::UserRole) << QVariant();
}

void TestRunItemListModel::roles()
{
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    // Row 1 is used, so a model that looked only at the first item would fail.
    Fixture f({"Paint", "Notepad"});
    QCOMPARE(f.model->data(f.model->index(1, 0), role), expected);
    // ItemIsEditable is absent, so a view can't start editing a name in place.
    QCOMPARE(f.model->flags(f.model->index(1, 0)),
             Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled);
}

void TestRunItemListModel::decoration()
{
    Fixture f({"No icon", "Own icon"});
    // Smaller than the 32 x 32 the model reports, so the checks below show the item's icon is
    // stretched to fill the cell.
    QPixmap own(16, 16);
    own.fill(Qt::red);
    f.category.runItemAt(1)->setIcon(own);

    // The built-in picture: 32 x 32, from its 64-pixel image at twice the density.
    const QVariant fallback = f.model->data(f.model->index(0, 0), Qt::DecorationRole);
    QCOMPARE(fallback.metaType(), QMetaType::fromType<QIcon>());
    // Item 0 has no icon of its own, so its decoration must be this resource image.
    QImage expected(":/img/exeicon_64x64.png");
    QVERIFY(!expected.isNull());
    // Setting the ratio lets the 64 x 64 resource stand for the 32 x 32 icon drawn at ratio 2,
    // which is 64 pixels across.
    expected.setDevicePixelRatio(2.0);
    const QPixmap sharp = fallback.value<QIcon>().pixmap(QSize(32, 32), 2.0);
    QCOMPARE(sharp.deviceIndependentSize(), QSizeF(32, 32));
    QCOMPARE(sharp.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
             expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // At ratio 1 the same icon gives 32 x 32 real pixels.
    QCOMPARE(fallback.value<QIcon>().pixmap(QSize(32, 32), 1.0).size(), QSize(32, 32));

    // An item's own icon is drawn at 32 x 32 at any density.
    const QVariant decoration = f.model->data(f.model->index(1, 0), Qt::DecorationRole);
    QCOMPARE(decoration.metaType(), QMetaType::fromType<QIcon>());
    const QIcon icon = decoration.value<QIcon>();
    QCOMPARE(icon.actualSize(QSize(32, 32)), QSize(32, 32));
    for (const qreal ratio : {1.0, 2.0}) {
        const QPixmap drawn = icon.pixmap(QSize(32, 32), ratio);
        QCOMPARE(drawn.deviceIndependentSize(), QSizeF(32, 32));
        // The centre pixel is (16, 16) at ratio 1 and (32, 32) at ratio 2. Red at both shows the
        // 16-pixel image fills the whole 32 x 32 cell.
        QCOMPARE(drawn.toImage().pixelColor(drawn.width() / 2, drawn.height() / 2), QColor(Qt::red));
    }
}

void TestRunItemListModel::toolTipAndMissingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The markup and the ampersand in the name check that the tooltip escapes the name rather than
    // rendering it.
    Fixture f({"<b>Notes</b> & more", "Report"});
    const QString notes = dir.filePath("notes.txt");
    const QString report = dir.filePath("report.txt");
    for (const QString &path : {notes, report}) {
        // Opening the file for writing creates it empty, and leaving the scope closes it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    f.category.runItemAt(0)->setFilePath(notes);
    f.category.runItemAt(1)->setFilePath(report);
    const QModelIndex first = f.model->index(0, 0);
    const QModelIndex second = f.model->index(1, 0);
    // Turns the HTML tooltip back into the text a user would read, so escaping shows up in the
    // text and line breaks come out as "\n".
    const auto plainToolTip = [&](const QModelIndex &index) {
        QTextDocument document;
        document.setHtml(f.model->data(index, Qt::ToolTipRole).toString());
        return document.toPlainText();
    };

    // The name and the path, each shown as written (a name is never taken for markup).
    QCOMPARE(plainToolTip(first), "<b>Notes</b> & more\n" + notes);
    QCOMPARE(f.model->data(first, Qt::StatusTipRole).toString(), "<b>Notes</b> & more");
    QCOMPARE(f.model->data(second, RunItemRoles::FileMissing).toBool(), false);

    // Deleted behind the program's back: painting does not look at the disk, the next round does.
    QVERIFY(QFile::remove(report));
    // Still false: the missing-file flag comes from a stored check, not from the disk at each
    // call.
    QCOMPARE(f.model->data(second, RunItemRoles::FileMissing).toBool(), false);
    // A static call that rechecks every item. Item 0's file still exists, so only item 1 turns to
    // missing.
    RunItem::recheckFiles();
    QCOMPARE(f.model->data(second, RunItemRoles::FileMissing).toBool(), true);
    QCOMPARE(plainToolTip(second), "Report\n" + report + "\nThis file or folder no longer exists.");
    QCOMPARE(f.model->data(first, RunItemRoles::FileMissing).toBool(), false);

    // A start looks again: back in place, the item shows as present at once.
    {
        // Recreates the report file, so the start below finds it there again.
        QFile file(report);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QSignalSpy changed(f.model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy activated(f.model.get(), &RunItemListModel::runItemActivated);
    UrlCatcher catcher;
    // Sends file URLs to the catcher instead of the desktop, so starting the item opens nothing
    // real.
    QDesktopServices::setUrlHandler("file", &catcher, "openUrl");
    {
        const NoDesktopOpener noOpener;
        // The model only asks; whoever hears it starts the item and has its looks refreshed.
        f.model->activateItem(second);
        // activateItem only emits the signal: no URL has reached the desktop yet.
        QCOMPARE(activated.count(), 1);
        QCOMPARE(catcher.urls.size(), 0);
        RunItem *item = activated.at(0).at(0).value<RunItem *>();
        QCOMPARE(item, f.category.runItemAt(1));
        // Starting the item hands its file URL to the catcher; that is the one URL counted after
        // the block.
        QVERIFY(startRunItem(*item));
        // Naming only the two roles that may have changed yields a single dataChanged for that row
        // carrying those roles.
        f.model->refreshRunItem(item, {RunItemRoles::FileMissing, Qt::ToolTipRole});
    }
    // Unset before checking, so QDesktopServices no longer points at the catcher once it is
    // destroyed when the test ends.
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(catcher.urls.size(), 1);
    QCOMPARE(f.model->data(second, RunItemRoles::FileMissing).toBool(), false);
    // Exactly one change: the start itself told the model nothing, and only the refresh did.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), second);
    QVERIFY(changed.at(0).at(2).value<QList<int>>().contains(RunItemRoles::FileMissing));
}

void TestRunItemListModel::addRunItem()
{
    Fixture f({"A", "B"});
    QSignalSpy added(f.model.get(), &RunItemListModel::runItemAdded);
    QSignalSpy inserted(f.model.get(), &QAbstractItemModel::rowsInserted);
    // Filled in from inside the runItemAdded handler. A value of 3 proves the row is already in
    // the model when the item is announced.
    int rowsWhenAnnounced = -1;
    connect(f.model.get(), &RunItemListModel::runItemAdded, this,
            [&] { rowsWhenAnnounced = f.model->rowCount(); });

    // A null item is ignored: no row and no signal.
    f.model->addRunItem(nullptr);
    QCOMPARE(added.count(), 0);
    QCOMPARE(inserted.count(), 0);

    RunItem *item = newItem(40, "C", 2);
    f.model->addRunItem(item);
    QCOMPARE(f.names(), QStringList({"A", "B", "C"}));
    // The model stamps the item with the category's id; position 2 is its place at the end of two
    // items.
    QCOMPARE(item->categoryId(), 7);
    QCOMPARE(item->position(), 2);
    QCOMPARE(inserted.count(), 1);
    // rowsInserted carries parent, first and last; the first new row is 2.
    QCOMPARE(inserted.at(0).at(1).toInt(), 2);
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).value<RunItem *>(), item);
    QCOMPARE(rowsWhenAnnounced, 3);
}

void TestRunItemListModel::insertRunItem_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("row");
    QTest::addRow("front") << 0 << 0;
    QTest::addRow("middle") << 1 << 1;
    // A position past the end clamps to the end: with three items, 100 becomes row 3.
    QTest::addRow("past the end") << 100 << 3;
}

void TestRunItemListModel::insertRunItem()
{
    QFETCH(int, position);
    QFETCH(int, row);
    Fixture f({"A", "B", "C"});
    QSignalSpy added(f.model.get(), &RunItemListModel::runItemAdded);
    QSignalSpy positionsChanged(&f.category, &Category::runItemPositionChanged);
    // The 9 given here is overwritten; after the insert the positions read 0 to 3 whatever the
    // item carried.
    RunItem *item = newItem(40, "New", 9);

    f.model->insertRunItem(item, position);
    QCOMPARE(f.model->indexOfRunItem(item).row(), row);
    QCOMPARE(f.model->data(f.model->index(row, 0)).toString(), QStringLiteral("New"));
    QCOMPARE(f.positions(), QList<int>({0, 1, 2, 3}));
    QCOMPARE(item->categoryId(), 7);
    // One position signal per insert, however many items shifted. At the front, all four positions
    // change and it still fires once.
    QCOMPARE(positionsChanged.count(), 1);
    QCOMPARE(added.count(), 1);
}

void TestRunItemListModel::removeRunItemClosesTheGap()
{
    Fixture f({"A", "B", "C"});
    QSignalSpy removed(f.model.get(), &RunItemListModel::runItemRemoved);
    QSignalSpy positionsChanged(&f.category, &Category::runItemPositionChanged);
    int rowsWhenAnnounced = -1;
    connect(f.model.get(), &RunItemListModel::runItemRemoved, this,
            [&] { rowsWhenAnnounced = f.model->rowCount(); });

    // The removal handler takes the item over once the removal was announced.
    std::unique_ptr<RunItem> taken;
    // Stores how many runItemRemoved signals had fired when the handler ran. A value of 1 shows
    // the signal comes first.
    int announcedWhenTaken = -1;
    f.model->setRemovalHandler([&](std::unique_ptr<RunItem> item) {
        announcedWhenTaken = int(removed.count());
        taken = std::move(item);
    });

    // An invalid index removes nothing and never calls the handler.
    f.model->removeRunItem(QModelIndex());
    QCOMPARE(removed.count(), 0);
    QVERIFY(!taken);

    RunItem *item = f.category.runItemAt(1);
    f.model->removeRunItem(f.model->index(1, 0));
    QCOMPARE(f.names(), QStringList({"A", "C"}));
    QCOMPARE(f.positions(), QList<int>({0, 1}));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).value<RunItem *>(), item);
    QCOMPARE(taken.get(), item);
    QCOMPARE(announcedWhenTaken, 1);
    // Two rows when announced: the row is already gone from the model at that point.
    QCOMPARE(rowsWhenAnnounced, 2);
    // C moved from position 2 to 1 without any runItemPositionChanged, so removal renumbers
    // quietly.
    QCOMPARE(positionsChanged.count(), 0);
}

void TestRunItemListModel::takeRunItem()
{
    Fixture f({"A", "B", "C"});
    Fixture other({"X"}, 8);
    QSignalSpy removed(f.model.get(), &RunItemListModel::runItemRemoved);
    QSignalSpy added(f.model.get(), &RunItemListModel::runItemAdded);
    QSignalSpy rowsRemoved(f.model.get(), &QAbstractItemModel::rowsRemoved);

    // An item of another category, and a null pointer, are both ignored.
    f.model->takeRunItem(other.category.runItemAt(0));
    f.model->takeRunItem(nullptr);
    QCOMPARE(f.names(), QStringList({"A", "B", "C"}));
    QCOMPARE(rowsRemoved.count(), 0);

    // The test holds the item in a unique_ptr from here on, which deletes it when the test ends.
    std::unique_ptr<RunItem> item(f.category.runItemAt(0));
    f.model->takeRunItem(item.get());
    QCOMPARE(f.names(), QStringList({"B", "C"}));
    QCOMPARE(f.positions(), QList<int>({0, 1}));
    QCOMPARE(rowsRemoved.count(), 1);
    // Taking emits only rowsRemoved, not runItemRemoved, and it calls no removal handler.
    QCOMPARE(removed.count(), 0);
    QCOMPARE(added.count(), 0);
    QVERIFY(!f.model->indexOfRunItem(item.get()).isValid());
}

void TestRunItemListModel::proxyIndexesNameTheItemActedOn()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Fixture f({"Notepad", "Paint", "Mail", "Terminal", "Calculator", "Clock"});
    // Each item gets a real file named after it, so the activated item can be identified by its
    // path.
    for (RunItem *item : f.category.runItems()) {
        const QString path = dir.filePath(item->name() + ".txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        item->setFilePath(path);
    }
    WildcardFilterProxyModel proxy;
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setSourceModel(f.model.get());
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Case-insensitive "calc" leaves only Calculator, source row 4, shown as proxy row 0.
    proxy.setFilterWildcard("calc");
    QCOMPARE(proxy.rowCount(), 1);
    const QModelIndex visible = proxy.index(0, 0);

    // Activating through the proxy names the item behind the visible row.
    QSignalSpy activated(f.model.get(), &RunItemListModel::runItemActivated);
    // The model is given the proxy's index, not a source index, and still resolves the item behind
    // it.
    f.model->activateItem(visible);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).value<RunItem *>()->filePath(), dir.filePath("Calculator.txt"));

    QSignalSpy removed(f.model.get(), &RunItemListModel::runItemRemoved);
    std::unique_ptr<RunItem> taken;
    f.model->setRemovalHandler([&](std::unique_ptr<RunItem> item) { taken = std::move(item); });
    RunItem *fifth = f.category.runItemAt(4);
    // Removing through the same proxy index takes the fifth item, Calculator, and not the source
    // row 0.
    f.model->removeRunItem(visible);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).value<RunItem *>(), fifth);
    QCOMPARE(taken.get(), fifth);
    QCOMPARE(f.names(), QStringList({"Notepad", "Paint", "Mail", "Terminal", "Clock"}));
    QCOMPARE(proxy.rowCount(), 0);
}

void TestRunItemListModel::mimeData()
{
    Fixture f({"A", "B", "C"});
    // Gives row 2 id 15 instead of 13, so the record's id and row can't be confused.
    f.category.runItemAt(2)->setId(15);

    // A record is {category, id, row}; for this item that is {7, 15, 2}. The formats list the
    // records first, then the origin mark.
    std::unique_ptr<QMimeData> one(f.model->mimeData({f.model->index(2, 0)}));
    QCOMPARE(one->formats(),
             QStringList({RunItemMimePayload::mimeType(), RunItemMimePayload::originMimeType()}));
    QCOMPARE(one->data(RunItemMimePayload::originMimeType()), RunItemMimePayload::processOrigin());
    QCOMPARE(RunItemMimePayload::processOrigin().size(), 16);
    QCOMPARE(one->data(RunItemMimePayload::mimeType()), RunItemMimePayload::encode({{7, 15, 2}}));
    QCOMPARE(one->data(RunItemMimePayload::mimeType()).size(), 31);

    // Invalid indexes are skipped; only row 0 with id 11 makes a record.
    std::unique_ptr<QMimeData> skipping(f.model->mimeData({QModelIndex(), f.model->index(0, 0)}));
    QCOMPARE(RunItemMimePayload::decode(skipping->data(RunItemMimePayload::mimeType())),
             (QList<RunItemMimePayload::Record>{{7, 11, 0}}));

    // With nothing valid, the records format is still present but holds no bytes.
    std::unique_ptr<QMimeData> none(f.model->mimeData({QModelIndex()}));
    QVERIFY(none->hasFormat(RunItemMimePayload::mimeType()));
    QVERIFY(none->data(RunItemMimePayload::mimeType()).isEmpty());

    // Through the grid's proxy the record names the row of the category's own list.
    WildcardFilterProxyModel proxy;
    proxy.setSourceModel(f.model.get());
    proxy.setFilterWildcard("C");
    // Proxy row 0 shows source row 2, and the record carries 2.
    std::unique_ptr<QMimeData> proxied(proxy.mimeData({proxy.index(0, 0)}));
    QCOMPARE(proxied->data(RunItemMimePayload::mimeType()), RunItemMimePayload::encode({{7, 15, 2}}));
}

void TestRunItemListModel::dropReorders_data()
{
    // sourceRow is dragged. row is dropMimeData's row argument (-1 for none). parentRow is the
    // item dropped onto (-1 for empty space). positionWrites is how many runItemPositionChanged
    // signals are expected.
    QTest::addColumn<int>("sourceRow");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("parentRow");
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("positionWrites");

    const int move = Qt::MoveAction;
    // A drop onto an item puts the moved one in that item's place: A onto C gives B, C, A.
    QTest::addRow("first onto last item") << 0 << -1 << 2 << move << QStringList{"B", "C", "A"} << 1;
    QTest::addRow("last onto first item") << 2 << -1 << 0 << move << QStringList{"C", "A", "B"} << 1;
    QTest::addRow("first onto middle item") << 0 << -1 << 1 << move << QStringList{"B", "A", "C"} << 1;
    // Onto itself and a copy within the category change nothing and write no positions.
    QTest::addRow("onto itself") << 1 << -1 << 1 << move << QStringList{"A", "B", "C"} << 0;
    QTest::addRow("copy onto another item")
        << 0 << -1 << 2 << int(Qt::CopyAction) << QStringList{"A", "B", "C"} << 0;
    // Empty space appends; so does a row past the end, and row 1 puts C before B.
    QTest::addRow("empty space appends") << 0 << -1 << -1 << move << QStringList{"B", "C", "A"} << 1;
    QTest::addRow("row past the end appends") << 1 << 10 << -1 << move << QStringList{"A", "C", "B"} << 1;
    QTest::addRow("row before an item") << 2 << 1 << -1 << move << QStringList{"A", "C", "B"} << 1;
    // The order doesn't change, yet one write is expected: C's gap position 5 is renumbered to 2.
    QTest::addRow("last item to the end") << 2 << -1 << -1 << move << QStringList{"A", "B", "C"} << 1;
}

void TestRunItemListModel::dropReorders()
{
    QFETCH(int, sourceRow);
    QFETCH(int, row);
    QFETCH(int, parentRow);
    QFETCH(int, action);
    QFETCH(QStringList, order);
    QFETCH(int, positionWrites);

    Fixture f({"A", "B", "C"});
    f.category.runItemAt(2)->setPosition(5); // a gap that a renumbering closes
    QSignalSpy positionsChanged(&f.category, &Category::runItemPositionChanged);
    QSignalSpy handedOn(f.model.get(), &RunItemListModel::runItemDroppedOnCategory);
    const QString moved = f.names().at(sourceRow);
    const QPersistentModelIndex movedIndex = f.model->index(sourceRow, 0);
    const QModelIndex parent = parentRow < 0 ? QModelIndex() : f.model->index(parentRow, 0);
    std::unique_ptr<QMimeData> mime(f.model->mimeData({f.model->index(sourceRow, 0)}));

    // Returns true even when nothing moves, as for onto itself or a copy.
    QVERIFY(f.model->dropMimeData(mime.get(), Qt::DropAction(action), row, -1, parent));
    QCOMPARE(f.names(), order);
    QCOMPARE(positionsChanged.count(), positionWrites);
    if (positionWrites)
        QCOMPARE(f.positions(), QList<int>({0, 1, 2}));
    // Records of this category are reordered here and never handed on.
    QCOMPARE(handedOn.count(), 0);
    // Views that hold the moved item still find it.
    QCOMPARE(f.model->data(movedIndex).toString(), moved);
}

void TestRunItemListModel::dropAsksForMovesWhenRequested_data()
{
    // Same rows; positionWrites doubles as the number of move requests expected.
    dropReorders_data();
}

// With requests on, a reorder only asks for the move, naming the item and the place it would take;
// moveRunItem then carries it out as the drop would have.
void TestRunItemListModel::dropAsksForMovesWhenRequested()
{
    QFETCH(int, sourceRow);
    QFETCH(int, row);
    QFETCH(int, parentRow);
    QFETCH(int, action);
    QFETCH(QStringList, order);
    QFETCH(int, positionWrites);

    Fixture f({"A", "B", "C"});
    // From here, drops within the category emit runItemMoveRequested and leave the order alone.
    f.model->setMovesRequested(true);
    QSignalSpy positionsChanged(&f.category, &Category::runItemPositionChanged);
    QSignalSpy requested(f.model.get(), &RunItemListModel::runItemMoveRequested);
    RunItem *moved = f.category.runItemAt(sourceRow);
    const QModelIndex parent = parentRow < 0 ? QModelIndex() : f.model->index(parentRow, 0);
    std::unique_ptr<QMimeData> mime(f.model->mimeData({f.model->index(sourceRow, 0)}));

    QVERIFY(f.model->dropMimeData(mime.get(), Qt::DropAction(action), row, -1, parent));
    QCOMPARE(f.names(), QStringList({"A", "B", "C"}));
    QCOMPARE(positionsChanged.count(), 0);
    QCOMPARE(requested.count(), positionWrites);
    if (!positionWrites)
        return;
    QCOMPARE(requested.at(0).at(0).value<RunItem *>(), moved);
    const int index = requested.at(0).at(1).toInt();
    // The requested index is the item's place in the final order: first onto last item gives index
    // 2 in B, C, A.
    QCOMPARE(index, order.indexOf(moved->name()));

    // For last item to the end the request is 2 to 2, and moveRunItem still writes positions once.
    f.model->moveRunItem(sourceRow, index);
    QCOMPARE(f.names(), order);
    QCOMPARE(f.positions(), QList<int>({0, 1, 2}));
    QCOMPARE(positionsChanged.count(), 1);
}

void TestRunItemListModel::refreshRunItem()
{
    Fixture f({"A", "B", "C"});
    QSignalSpy changed(f.model.get(), &QAbstractItemModel::dataChanged);
    // A stranger item in no category and a null pointer produce no dataChanged.
    RunItem stranger;
    f.model->refreshRunItem(&stranger);
    f.model->refreshRunItem(nullptr);
    QCOMPARE(changed.count(), 0);

    f.category.runItemAt(1)->setName("Renamed");
    f.model->refreshRunItem(f.category.runItemAt(1));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), f.model->index(1, 0));
    QCOMPARE(f.model->data(f.model->index(1, 0)).toString(), "Renamed");
}

void TestRunItemListModel::dropRefusals()
{
    Fixture f({"A", "B", "C"});
    QSignalSpy positionsChanged(&f.category, &Category::runItemPositionChanged);
    std::unique_ptr<QMimeData> mime(f.model->mimeData({f.model->index(0, 0)}));
    QMimeData files;
    // A drop of plain file URLs carries no records and is refused.
    files.setUrls({QUrl::fromLocalFile("/tmp/x")});
    QMimeData garbage;
    garbage.setData(RunItemMimePayload::mimeType(), QByteArray(3, '\xff'));

    QVERIFY(!f.model->dropMimeData(&files, Qt::MoveAction, -1, -1, f.model->index(2, 0)));
    // IgnoreAction returns true at once, even for an unreadable payload, and changes nothing.
    QVERIFY(f.model->dropMimeData(mime.get(), Qt::IgnoreAction, -1, -1, f.model->index(2, 0)));
    QVERIFY(f.model->dropMimeData(&garbage, Qt::IgnoreAction, -1, -1, QModelIndex()));
    // Column 1 is refused; only column 0 takes drops.
    QVERIFY(!f.model->dropMimeData(mime.get(), Qt::MoveAction, -1, 1, f.model->index(2, 0)));
    QCOMPARE(f.names(), QStringList({"A", "B", "C"}));
    QCOMPARE(positionsChanged.count(), 0);
    QCOMPARE(f.model->supportedDropActions(), Qt::CopyAction | Qt::MoveAction);
    // Only the records format is offered to views; the origin format is not.
    QCOMPARE(f.model->mimeTypes(), QStringList{"application/x-pexo-runitem"});
}

void TestRunItemListModel::dropHandsOtherCategoriesOn()
{
    Fixture f({"A", "B", "C"});
    QSignalSpy handedOn(f.model.get(), &RunItemListModel::runItemDroppedOnCategory);
    // Records from category 9, whose own rows 0 and 4 play no part in the target row.
    std::unique_ptr<QMimeData> mime(payload({{9, 31, 0}, {9, 32, 4}}));

    // Both records target row 1, so the second one ends up before the first.
    QVERIFY(f.model->dropMimeData(mime.get(), Qt::CopyAction, 1, 0, QModelIndex()));
    QCOMPARE(handedOn.count(), 2);
    // Each hand-on carries source category, item id, this category 7 and the drop row.
    QCOMPARE(handedOn.at(0), (QList<QVariant>{9, 31, 7, 1}));
    QCOMPARE(handedOn.at(1), (QList<QVariant>{9, 32, 7, 1}));

    // A drop onto an item names that item's row.
    handedOn.clear();
    std::unique_ptr<QMimeData> single(payload({{9, 31, 0}}));
    // Even with MoveAction, a drop onto item 2 names row 2.
    QVERIFY(f.model->dropMimeData(single.get(), Qt::MoveAction, -1, -1, f.model->index(2, 0)));
    QCOMPARE(handedOn.at(0), (QList<QVariant>{9, 31, 7, 2}));
}

void TestRunItemListModel::dropFromAnotherProcessIsRefused()
{
    // Another running copy has a catalogue of its own: its ids and rows must not move items here.
    Fixture f({"A", "B", "C"});
    QSignalSpy positionsChanged(&f.category, &Category::runItemPositionChanged);
    QSignalSpy handedOn(f.model.get(), &RunItemListModel::runItemDroppedOnCategory);
    QByteArray otherOrigin = RunItemMimePayload::processOrigin();
    // Flipping bits of the first byte gives a mark that can't equal this process's own.
    otherOrigin[0] = char(otherOrigin.at(0) ^ 0x55);

    std::unique_ptr<QMimeData> sameCategory(f.model->mimeData({f.model->index(0, 0)}));
    sameCategory->setData(RunItemMimePayload::originMimeType(), otherOrigin);
    // A foreign mark refuses even a reorder within the same category.
    QVERIFY(!f.model->dropMimeData(sameCategory.get(), Qt::MoveAction, -1, -1, f.model->index(2, 0)));

    std::unique_ptr<QMimeData> otherCategory(payload({{9, 31, 0}}));
    otherCategory->setData(RunItemMimePayload::originMimeType(), otherOrigin);
    // It also refuses a hand-on from another category, so no runItemDroppedOnCategory fires.
    QVERIFY(!f.model->dropMimeData(otherCategory.get(), Qt::MoveAction, -1, -1, QModelIndex()));

    QCOMPARE(f.names(), QStringList({"A", "B", "C"}));
    QCOMPARE(positionsChanged.count(), 0);
    QCOMPARE(handedOn.count(), 0);

    // The mark of this process, or none at all, is accepted.
    std::unique_ptr<QMimeData> own(f.model->mimeData({f.model->index(0, 0)}));
    // A fresh payload from mimeData carries this process's mark, so the reorder goes ahead.
    QVERIFY(f.model->dropMimeData(own.get(), Qt::MoveAction, -1, -1, f.model->index(2, 0)));
    QCOMPARE(f.names(), QStringList({"B", "C", "A"}));
}

void TestRunItemListModel::dropOfHostilePayloadChangesNothing()
{
    Fixture f({"A", "B", "C"});
    QSignalSpy positionsChanged(&f.category, &Category::runItemPositionChanged);
    QSignalSpy handedOn(f.model.get(), &RunItemListModel::runItemDroppedOnCategory);

    // Rows of this category that do not exist are not moved.
    std::unique_ptr<QMimeData> rows(payload({{7, 11, 99}, {7, 11, -5}, {7, 11, INT_MAX}}));
    // Id 11 is item A, but no record names a row that exists, so nothing moves. The drop still
    // returns true.
    QVERIFY(f.model->dropMimeData(rows.get(), Qt::MoveAction, -1, -1, f.model->index(0, 0)));

    // A record of the wrong shape is handed on as category 0, item 0, which matches nothing.
    QMimeData wrongShape;
    QByteArray bytes = RunItemMimePayload::encode({{7, 11, 0}});
    bytes[3] = 2; // element count 2 in front of three elements
    wrongShape.setData(RunItemMimePayload::mimeType(), QByteArray::fromHex("ffffffff") + bytes.mid(4, 18));
    // The broken records don't make the drop fail.
    QVERIFY(f.model->dropMimeData(&wrongShape, Qt::MoveAction, -1, -1, QModelIndex()));

    QCOMPARE(f.names(), QStringList({"A", "B", "C"}));
    QCOMPARE(positionsChanged.count(), 0);
    QCOMPARE(handedOn.count(), 1);
    // Handed on as category 0, item 0, into category 7. A drop on empty space with row -1 names
    // the end, which is row 3 of three items.
    QCOMPARE(handedOn.at(0), (QList<QVariant>{0, 0, 7, 3}));
}

void TestRunItemListModel::detachedModelIsEmpty()
{
    auto category = std::make_unique<Category>();
    // The model starts with one row, so the reset is visible to the tester.
    category->addRunItem(newItem(1, "A"));
    RunItemListModel model(category.get(), nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // Detaching comes before the category is destroyed, so the model is no longer tied to it when
    // it goes. The detach emits exactly one modelReset.
    model.detachCategory();
    category.reset();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.data(model.index(0, 0)).isValid());
    // After the detach, every call is a no-op: adding does nothing, activating emits nothing, and
    // a drop returns true without effect.
    model.addRunItem(nullptr);
    QSignalSpy activated(&model, &RunItemListModel::runItemActivated);
    model.activateItem(model.index(0, 0));
    QCOMPARE(activated.count(), 0);
    std::unique_ptr<QMimeData> mime(payload({{0, 1, 0}}));
    QVERIFY(model.dropMimeData(mime.get(), Qt::MoveAction, -1, -1, QModelIndex()));
}

// QTEST_MAIN supplies main() and runs each private slot, initTestCase first. The .moc include is
// needed because both Q_OBJECT classes are defined in this file.
QTEST_MAIN(TestRunItemListModel)
#include "tst_runitemlistmodel.moc"
