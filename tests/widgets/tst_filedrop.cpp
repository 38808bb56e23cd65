// SPDX-License-Identifier: GPL-3.0-or-later
// Files dropped from outside onto the category tree of the main window: one new run item per URL.
#include "../support/CategoryTree.h"
#include "../support/LnkFile.h"
#include "icons/extractIcon.h"
#include "widgets/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>

namespace {

const QString IconFixtures = QStringLiteral(PEXO_TEST_DATA_DIR "/icons/");
const QString ShortcutFixtures = QStringLiteral(PEXO_TEST_DATA_DIR "/shortcuts/");

// What the tree announced: each item with the category id it came with. The test owns the items.
struct Dropped
{
    std::vector<std::unique_ptr<RunItem>> items;
    QList<int> categoryIds;
};

// The window system's sequence for a drop: the drag enters, moves, and is dropped, all at one point of
// `widget` (which hands the events on to its parents as Qt does).
bool dropAt(QWidget *widget, const QPoint &position, const QMimeData *mime)
{
    // Offering copy, move and link leaves the choice of action to the receiver; the raw drops sent
    // directly in notOnAGrid and throughTheGrid offer only copy and move.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(position, offered, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDragMoveEvent move(position, offered, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    // Whether a drop follows depends on the move event alone, not on the enter event. This matches
    // the window system, which drops only where the last move was accepted.
    if (!move.isAccepted()) {
        // Refused: the drag leaves again without a drop.
        QDragLeaveEvent leave;
        QApplication::sendEvent(widget, &leave);
        return false;
    }
    // The drop event's own acceptance is not looked at here; throughTheGrid checks that it stays
    // unaccepted.
    QDropEvent drop(position, offered, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    // True only means a drop event was delivered, not that any item reached the handler; callers
    // count the items themselves.
    return true;
}

QImage imageOf(const QPixmap &pixmap)
{
    // Both sides are brought to one pixel format so that QImage comparison looks at pixels only,
    // not at how each pixmap happened to be stored.
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The files every row uses are created once in initTestCase and shared by all tests; the window,
// the tree helper and the record of dropped items are built anew for each test by init and torn
// down by cleanup.
class TestFileDrop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void oneFile_data();
    void oneFile();
    void everyUrlInOrder();
    void eachItemLeavesBeforeTheNextIsBuilt();
    void notOnAGrid_data();
    void notOnAGrid();
    void categoryWithoutValidId();
    void throughTheGrid();

private:
    QString temp(const QString &name) const { return m_dir.filePath(name); }
    QUrl tempUrl(const QString &name) const { return QUrl::fromLocalFile(temp(name)); }

    // Lives as long as the test object, so the files written in initTestCase stay until the whole
    // run ends.
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    // Built on the window's tree widget, so it must go before the window; cleanup resets it first.
    std::unique_ptr<CategoryTree> m_tree;
    // Filled only by the drop handler installed in init, or by the one
    // eachItemLeavesBeforeTheNextIsBuilt installs in its place.
    Dropped m_dropped;
};

void TestFileDrop::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Fixes the language so that names read from the fixtures do not depend on the machine running
    // the test.
    qputenv("LANGUAGE", "en_US");

    QVERIFY(writeBytes(temp("tool.sh"), "#!/bin/sh\necho tool\n"));
    // Made executable so that the "executable script" row covers a file that can be run, not just
    // opened.
    QVERIFY(QFile::setPermissions(temp("tool.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(writeBytes(temp("report.txt"), "A document.\n"));
    // Two dots: the name expected for it drops only the last suffix, "my.app.sh" giving "my.app".
    QVERIFY(writeBytes(temp("my.app.sh"), "#!/bin/sh\n"));
    QVERIFY(writeBytes(temp(".profile"), "export A=1\n"));
    // A folder whose name holds a dot; the expected name keeps the whole "Music.old", so no suffix
    // is cut from folders.
    QVERIFY(QDir(m_dir.path()).mkdir("Music.old"));
    QVERIFY(QFile::copy(IconFixtures + "image.png", temp("picture.png")));
    QVERIFY(QFile::copy(IconFixtures + "app32.exe", temp("setup.exe")));
    QVERIFY(QFile::copy(IconFixtures + "vista.ico", temp("logo.ico")));
    QVERIFY(QFile::copy(ShortcutFixtures + "arguments.lnk", temp("Editor.lnk")));
    QVERIFY(QFile::copy(ShortcutFixtures + "truncated.lnk", temp("broken.lnk")));
    QVERIFY(QFile::copy(ShortcutFixtures + "field-codes.desktop", temp("fields.desktop")));
    // The Exec line holds the field code %f. With no file passed, the expected arguments are just
    // "--verbose", and env is expected as its full path on PATH.
    QVERIFY(writeBytes(temp("viewer.desktop"), "[Desktop Entry]\nType=Application\nName=Viewer\n"
                                               "Exec=env --verbose %f\nPath=/srv/work\nIcon=" +
                                                   temp("picture.png").toUtf8() + "\n"));
    // A shortcut written on the spot so that its target is a real file in the temporary folder,
    // unlike the fixture shortcuts.
    LnkContents toSetup;
    toSetup.localBasePath = temp("setup.exe").toStdU16String();
    toSetup.arguments = u"/quiet";
    QVERIFY(writeLnkFile(temp("Setup Link.lnk"), toSetup));
    QVERIFY(QFile::link(temp("picture.png"), temp("picture-link")));
    // The target "gone" is never created, so this link stays dangling.
    QVERIFY(QFile::link(temp("gone"), temp("dangling")));
}

void TestFileDrop::init()
{
    m_window = std::make_unique<MainWindow>();
    m_window->resize(400, 600);
    // Gives the tests the model and the row positions of the shown tree. Grid rows 0, 1 and 2 are
    // dropped into under the category ids 101, 102 and 103.
    m_tree = std::make_unique<CategoryTree>(m_window->treeWidget());
    // Each item and its category id are appended together, so items[i] always goes with
    // categoryIds[i]; the item's ownership moves to the test.
    m_window->treeWidget()->setDropHandler([this](std::unique_ptr<RunItem> item, int id) {
        m_dropped.items.push_back(std::move(item));
        m_dropped.categoryIds << id;
    });
    QVERIFY(CategoryTree::show(m_window.get()));
}

void TestFileDrop::cleanup()
{
    // Deletes the dropped items before the window they came from.
    m_dropped = Dropped();
    m_tree.reset();
    m_window.reset();
}

void TestFileDrop::oneFile_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("workingDirectory");
    QTest::addColumn<QString>("iconPath");
    // Both icon columns use the same form, e.g. "/tmp/x/picture.png:0", meaning picture.png at
    // index 0.
    QTest::addColumn<QString>("iconFile"); // the icon expected, as "file:index"; empty: none

    const QString dir = m_dir.path();
    // The desktop entries name env by its bare name; the expected file path is its absolute path
    // as found on PATH, so the test needs env installed.
    const QString env = QStandardPaths::findExecutable("env");
    QVERIFY(!env.isEmpty());

    // Files started as themselves, from their own folder.
    QTest::addRow("executable script") << tempUrl("tool.sh") << "tool" << temp("tool.sh") << "" << dir << ""
                                       << "";
    QTest::addRow("document") << tempUrl("report.txt") << "report" << temp("report.txt") << "" << dir << ""
                              << "";
    QTest::addRow("two dots in the name")
        << tempUrl("my.app.sh") << "my.app" << temp("my.app.sh") << "" << dir << ""
        << "";
    QTest::addRow("name that is all extension")
        << tempUrl(".profile") << ".profile" << temp(".profile") << "" << dir << ""
        << "";
    QTest::addRow("folder with a dot")
        << tempUrl("Music.old") << "Music.old" << temp("Music.old") << "" << dir << ""
        << "";
    // The trailing slash must not end up in the name or the path.
    QTest::addRow("folder URL ending in a slash")
        << QUrl::fromLocalFile(temp("Music.old") + "/") << "Music.old" << temp("Music.old") << "" << dir << ""
        << "";
    // Image, program and icon files give their own icon at index 0.
    QTest::addRow("image") << tempUrl("picture.png") << "picture" << temp("picture.png") << "" << dir
                           << temp("picture.png") + ":0" << temp("picture.png") + ":0";
    QTest::addRow("Windows program") << tempUrl("setup.exe") << "setup" << temp("setup.exe") << "" << dir
                                     << temp("setup.exe") + ":0" << temp("setup.exe") + ":0";
    QTest::addRow("icon file") << tempUrl("logo.ico") << "logo" << temp("logo.ico") << "" << dir
                               << temp("logo.ico") + ":0" << temp("logo.ico") + ":0";
    // A file that does not exist still gives an item, with no icon.
    QTest::addRow("missing file") << tempUrl("never.txt") << "never" << temp("never.txt") << "" << dir << ""
                                  << "";

    // Shortcuts contribute what they hold.
    QTest::addRow("desktop entry with an icon file")
        << tempUrl("viewer.desktop") << "Viewer" << env << "--verbose"
        << "/srv/work" << temp("picture.png") + ":0" << temp("picture.png") + ":0";
    // The icon path is kept as the entry names it even though no such file exists, so no icon is
    // loaded. The expected arguments end in the entry's own path.
    QTest::addRow("desktop entry naming a missing icon")
        << tempUrl("fields.desktop") << "Field Codes" << env
        << "\"--title=Field Codes\" 100% --icon /usr/share/pixmaps/field-codes.png " + temp("fields.desktop")
        << ""
        << "/usr/share/pixmaps/field-codes.png"
        << "";
    // The paths inside this shortcut do not exist here; they are passed through as text and no
    // icon is taken from them.
    QTest::addRow("Windows shortcut") << tempUrl("Editor.lnk") << "Editor"
                                      << "C:\\Program Files\\Tööls\\app.exe"
                                      << "--open \"C:\\My Files\\report.txt\" -v"
                                      << "C:\\Users\\Public\\Work Files"
                                      << ""
                                      << "";
    // The icon comes from the shortcut's target; the working directory stays empty because the
    // shortcut sets none.
    QTest::addRow("Windows shortcut to a program here")
        << tempUrl("Setup Link.lnk") << "Setup Link" << temp("setup.exe") << "/quiet"
        << "" << temp("setup.exe") + ":0" << temp("setup.exe") + ":0";
    // The name comes from the link, but the path and icon come from its target. Unlike a plain
    // file, the working directory stays empty.
    QTest::addRow("symbolic link") << tempUrl("picture-link") << "picture-link" << temp("picture.png") << ""
                                   << "" << temp("picture.png") + ":0" << temp("picture.png") + ":0";
    QTest::addRow("dangling symbolic link") << tempUrl("dangling") << "dangling" << temp("gone") << ""
                                            << ""
                                            << ""
                                            << "";
    // A shortcut that cannot be read still yields an item, with the name taken from its file name
    // and every other field empty.
    QTest::addRow("broken shortcut") << tempUrl("broken.lnk") << "broken"
                                     << ""
                                     << ""
                                     << ""
                                     << ""
                                     << "";

    // Addresses of what the desktop opens: the address is the item's path.
    const QString webIcon = extractIcon("text-html", 0).isNull() ? QString() : QString("text-html:0");
    // For a web address the name is the host.
    QTest::addRow("web address") << QUrl("https://example.org/page.html") << "example.org"
                                 << "https://example.org/page.html"
                                 << ""
                                 << "" << webIcon << webIcon;
    // The expected path is the fully encoded form of the URL: the host in its ACE form, and the
    // spaces and non-ASCII letters percent-encoded.
    QTest::addRow("web address with spaces and non-ASCII")
        << QUrl("https://bücher.example/neue bücher?q=größe") << "bücher.example"
        << "https://xn--bcher-kva.example/neue%20b%C3%BCcher?q=gr%C3%B6%C3%9Fe"
        << ""
        << "" << webIcon << webIcon;
    // A mailto address has no host, so the name is the whole address.
    QTest::addRow("mail address") << QUrl("mailto:someone@example.org") << "mailto:someone@example.org"
                                  << "mailto:someone@example.org"
                                  << ""
                                  << "" << webIcon << webIcon;

    // Refused later by the controller for its empty fields, but still one item.
    QTest::addRow("relative address") << QUrl("page.html") << ""
                                      << ""
                                      << ""
                                      << ""
                                      << ""
                                      << "";
    // 9000 letters after the host make an address longer than the item takes, so all fields come
    // out empty.
    QTest::addRow("overlong address") << QUrl("https://example.org/" + QString(9000, 'a')) << ""
                                      << ""
                                      << ""
                                      << ""
                                      << ""
                                      << "";
}

void TestFileDrop::oneFile()
{
    QFETCH(QUrl, url);
    QFETCH(QString, name);
    QFETCH(QString, filePath);
    QFETCH(QString, arguments);
    QFETCH(QString, workingDirectory);
    QFETCH(QString, iconPath);
    QFETCH(QString, iconFile);

    QMimeData mime;
    mime.setUrls({url});
    // Grid row 1 belongs to the category with id 102.
    QVERIFY(dropAt(m_window->treeWidget()->viewport(), m_tree->onGridRow(1), &mime));
    QCOMPARE(m_dropped.items.size(), size_t(1));
    QCOMPARE(m_dropped.categoryIds, QList<int>{102});
    const RunItem *item = m_dropped.items.front().get();
    QCOMPARE(item->name(), name);
    QCOMPARE(item->filePath(), filePath);
    QCOMPARE(item->arguments(), arguments);
    QCOMPARE(item->workingDirectory(), workingDirectory);
    QCOMPARE(item->iconPath(), iconPath);
    if (iconFile.isEmpty()) {
        QVERIFY(item->icon().isNull());
    } else {
        // The last colon splits the expectation. For "/tmp/x/logo.ico:0" this gives the file
        // "/tmp/x/logo.ico" and index 0, so a colon earlier in the name cannot cut it.
        const int colon = int(iconFile.lastIndexOf(':'));
        // Kept at 64 x 64, drawn at 32 x 32.
        const QPixmap expected =
            extractIcon(iconFile.left(colon), iconFile.mid(colon + 1).toInt(), StoredIconRatio);
        QVERIFY(!expected.isNull());
        QCOMPARE(imageOf(item->icon()), imageOf(expected));
    }
    // New: no id, position or category of its own yet.
    QCOMPARE(item->id(), 0);
    QCOMPARE(item->position(), 0);
    QCOMPARE(item->categoryId(), 0);
    // Nothing was added behind the controller's back.
    QCOMPARE(m_tree->model->categories().at(1)->runItems().size(), 1);
}

void TestFileDrop::everyUrlInOrder()
{
    // report.txt appears twice, and the broken shortcut sits among readable files, to show that
    // neither case drops or merges items.
    const QList<QUrl> urls = {tempUrl("report.txt"),     tempUrl("broken.lnk"),   tempUrl("Music.old"),
                              tempUrl("viewer.desktop"), tempUrl("picture-link"), tempUrl("report.txt"),
                              tempUrl("Editor.lnk"),     tempUrl("setup.exe")};
    QMimeData mime;
    mime.setUrls(urls);
    QVERIFY(dropAt(m_window->treeWidget()->viewport(), m_tree->onGridRow(0), &mime));
    QStringList names;
    for (const auto &item : m_dropped.items)
        names << item->name();
    // The broken shortcut keeps its place; the same file twice gives two items.
    QCOMPARE(names, QStringList({"report", "broken", "Music.old", "Viewer", "picture-link", "report",
                                 "Editor", "setup"}));
    // All eight items go under the one category of grid row 0.
    QCOMPARE(m_dropped.categoryIds, QList<int>(urls.size(), 101));
    // Separate objects, not one item handed over twice.
    QVERIFY(m_dropped.items.at(0).get() != m_dropped.items.at(5).get());
}

void TestFileDrop::eachItemLeavesBeforeTheNextIsBuilt()
{
    // The receiver of the first item writes the file that the second URL names: the second item sees it.
    const QString late = temp("late.png");
    // Makes sure the file is absent when the drop starts, so only the handler can have created it.
    QFile::remove(late);
    // Replaces the handler set in init. The copy happens on the first call only, that is after the
    // first item was handed over and before the second is built.
    m_window->treeWidget()->setDropHandler([this, late](std::unique_ptr<RunItem> item, int id) {
        m_dropped.items.push_back(std::move(item));
        m_dropped.categoryIds << id;
        if (!QFile::exists(late))
            QFile::copy(IconFixtures + "image.png", late);
    });
    QMimeData mime;
    mime.setUrls({tempUrl("report.txt"), QUrl::fromLocalFile(late)});
    QVERIFY(dropAt(m_window->treeWidget()->viewport(), m_tree->onGridRow(2), &mime));
    QCOMPARE(m_dropped.items.size(), size_t(2));
    // The icon can only be found if the second item was built after the first handler call
    // returned.
    QCOMPARE(m_dropped.items.at(1)->iconPath(), late + ":0");
    QVERIFY(!m_dropped.items.at(1)->icon().isNull());
    QCOMPARE(m_dropped.categoryIds, QList<int>({103, 103}));
}

void TestFileDrop::notOnAGrid_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("format");
    QTest::addRow("files on a category row") << "category"
                                             << "files";
    QTest::addRow("files on empty space") << "empty"
                                          << "files";
    // Plain text naming a file is not taken, even over a grid; only URLs are.
    QTest::addRow("text on a grid row") << "grid"
                                        << "text";
}

void TestFileDrop::notOnAGrid()
{
    QFETCH(QString, place);
    QFETCH(QString, format);
    QMimeData mime;
    if (format == "files")
        mime.setUrls({tempUrl("report.txt"), tempUrl("setup.exe")});
    else
        mime.setText(temp("report.txt"));
    QWidget *viewport = m_window->treeWidget()->viewport();
    const QPoint position = place == "category" ? m_tree->onCategoryRow(1)
                            : place == "empty"  ? m_tree->belowAllRows()
                                                : m_tree->onGridRow(1);
    QVERIFY(!dropAt(viewport, position, &mime));

    // A drop that arrives all the same (no drag move came first) is ignored as well.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    // Sent without enter or move events, as a window system could deliver it.
    QDropEvent drop(position, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    QVERIFY(m_dropped.items.empty());
}

void TestFileDrop::categoryWithoutValidId()
{
    // Id 0 marks a category not yet stored. It becomes the fourth category, whose grid is row 3
    // once expandAll has laid the grids out.
    m_tree->model->appendCategory(makeCategory(0, "Unsaved", {}));
    m_window->treeWidget()->expandAll();
    QTRY_VERIFY(gridsInPlace(m_window->treeWidget()));
    QMimeData mime;
    mime.setUrls({tempUrl("report.txt")});
    // The result is not checked: the drop may be refused or taken and dropped; the test only asks
    // that no item arrives.
    dropAt(m_window->treeWidget()->viewport(), m_tree->onGridRow(3), &mime);
    QVERIFY(m_dropped.items.empty());
}

void TestFileDrop::throughTheGrid()
{
    // A file drag over a grid reaches the grid first; the grid refuses it and Qt hands it on to the tree,
    // which takes it with the position in its own viewport. The drop then goes to the tree as well.
    RunItemListWidget *grid = m_tree->grid(0);
    // In the grid viewport's own coordinates; the tree receives it after mapping.
    const QPoint onIcon = grid->visualRect(grid->model()->index(1, 0)).center();
    QMimeData mime;
    mime.setUrls({tempUrl("report.txt"), tempUrl("picture.png")});

    // Where the drop lands, seen from the tree's viewport.
    struct Watcher : QObject
    {
        QObject *dropTarget = nullptr;
        QPoint dropPosition;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Drop) {
                dropTarget = watched;
                dropPosition = static_cast<QDropEvent *>(event)->position().toPoint();
            }
            // False lets the drop go on to the viewport unchanged.
            return false;
        }
    } watcher;
    m_window->treeWidget()->viewport()->installEventFilter(&watcher);

    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(onIcon, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &enter);
    // Accepted by the tree after the grid passed it on, as the comment above describes.
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(onIcon, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(onIcon, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &drop);

    QCOMPARE(watcher.dropTarget, m_window->treeWidget()->viewport());
    // The grid's point mapped into the tree's viewport, so the tree found the grid row from the
    // right place.
    QCOMPARE(watcher.dropPosition, grid->viewport()->mapTo(m_window->treeWidget()->viewport(), onIcon));
    QCOMPARE(m_dropped.categoryIds, QList<int>({101, 101}));
    QCOMPARE(m_dropped.items.at(0)->name(), "report");
    QCOMPARE(m_dropped.items.at(1)->name(), "picture");
    // The drop is not reported as taken, so a source that offered a move never deletes its file.
    QVERIFY(!drop.isAccepted());
    QVERIFY(QFile::exists(temp("report.txt")));
    // The grid itself gained nothing: its items come only through the controller.
    QCOMPARE(grid->model()->rowCount(), 3);
}

QTEST_MAIN(TestFileDrop)
#include "tst_filedrop.moc"
