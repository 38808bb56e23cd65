// SPDX-License-Identifier: GPL-3.0-or-later
// The main window of a catalogue without categories: the tree's hint, and files dropped on the empty
// tree starting a first category. The receiver of the tree's request adds the category to the real
// category model the way the controller does (the whole road runs in the end-to-end tests).
#include "../support/CategoryTree.h"
#include "widgets/FirstRun.h"
#include "widgets/MainWindow.h"

#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>

namespace {

const QString ShortcutFixtures = QStringLiteral(PEXO_TEST_DATA_DIR "/shortcuts/");

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Enter, move and (when the move was accepted) drop at one point of `widget`; true when accepted.
bool dropAt(QWidget *widget, const QPoint &position, const QMimeData *mime)
{
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(position, offered, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDragMoveEvent move(position, offered, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(widget, &leave);
        return false;
    }
    QDropEvent drop(position, offered, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return true;
}

// Pixels of `rect` in the picture that differ from the background colour at its top-left corner.
int inkIn(const QImage &image, const QRect &rect)
{
    const QRect area = rect.intersected(image.rect());
    const QRgb background = image.pixel(area.topLeft());
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ink += image.pixel(x, y) != background ? 1 : 0;
    }
    return ink;
}

} // namespace

class TestFirstRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void hint_data();
    void hint();
    void hintFitsTheFirstWindow();
    void dropStartsFirstCategory();
    void textRefused();
    void nothingToAdd();
    void categoryNotMade();
    void categoryName_data();
    void categoryName();

private:
    IconBoxTreeWidget *tree() const { return m_window->treeWidget(); }
    QImage viewportPicture() const { return tree()->viewport()->grab().toImage(); }
    QRect middleBand() const
    {
        const QRect all = tree()->viewport()->rect();
        return QRect(all.left(), all.height() / 3, all.width(), all.height() / 3);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    CategoryItemModel *m_model = nullptr;
    std::vector<std::unique_ptr<RunItem>> m_dropped;
    QList<int> m_droppedIds;
    QStringList m_requested; // names of the categories the tree asked for
    bool m_makeCategory = true;
};

void TestFirstRun::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath("Downloads"));
    QVERIFY(writeFile(m_dir.filePath("Downloads/report.txt"), "A document.\n"));
    QVERIFY(writeFile(m_dir.filePath("Downloads/tool.sh"), "#!/bin/sh\n"));
    QVERIFY(QFile::copy(ShortcutFixtures + "truncated.lnk", m_dir.filePath("Downloads/broken.lnk")));
}

void TestFirstRun::init()
{
    m_window = std::make_unique<MainWindow>();
    m_model = new CategoryItemModel;
    tree()->setModel(m_model);
    // What the controller does with the request: a new category, last, opened.
    m_makeCategory = true;
    connect(tree(), &IconBoxTreeWidget::firstCategoryRequested, this, [this](const QString &name) {
        m_requested << name;
        if (!m_makeCategory)
            return;
        m_model->appendCategory(makeCategory(500, name, {}));
        tree()->setExpanded(m_model->indexOfCategory(500), true);
    });
    tree()->setDropHandler([this](std::unique_ptr<RunItem> item, int categoryId) {
        m_dropped.push_back(std::move(item));
        m_droppedIds << categoryId;
    });
    QVERIFY(CategoryTree::show(m_window.get()));
}

void TestFirstRun::cleanup()
{
    m_window.reset();
    m_dropped.clear();
    m_droppedIds.clear();
    m_requested.clear();
}

void TestFirstRun::hint_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("shown");
    QTest::addRow("no category") << "empty" << true;
    QTest::addRow("one category") << "one" << false;
    QTest::addRow("every item filtered away") << "filtered" << false;
    QTest::addRow("last category deleted") << "deleted" << true;
}

void TestFirstRun::hint()
{
    QFETCH(QString, state);
    QFETCH(bool, shown);
    if (state != "empty") {
        m_model->setCategories({makeCategory(101, "Tools", {"Editor"})});
        tree()->collapseAll();
    }
    if (state == "filtered")
        tree()->updateFilter("no such item");
    if (state == "deleted")
        m_model->deleteCategoryByIndex(m_model->index(0, 0));
    // Until then a grid closed or given up may still stand on the viewport, and be in the picture.
    QTRY_VERIFY(gridsInPlace(tree()));

    const QImage picture = viewportPicture();
    if (shown) {
        // Written across the middle of the empty tree...
        QVERIFY(inkIn(picture, middleBand()) > 100);
        // ...and drawn exactly as the hint draws itself, nothing else.
        QImage expected(picture.size(), picture.format());
        expected.setDevicePixelRatio(picture.devicePixelRatio());
        expected.fill(tree()->viewport()->palette().color(QPalette::Base));
        QPainter painter(&expected);
        FirstRun::paintHint(&painter, tree()->viewport()->rect(), tree()->viewport());
        painter.end();
        QCOMPARE(picture, expected);
    } else {
        QCOMPARE(inkIn(picture, middleBand()), 0);
    }
}

void TestFirstRun::hintFitsTheFirstWindow()
{
    // The window of the first start: the whole text shows, none of it is cut at the edges.
    m_window->resize(400, 300);
    QTRY_COMPARE(m_window->size(), QSize(400, 300));
    const QImage picture = viewportPicture();
    const int edge = 4;
    const QRect inside = picture.rect().adjusted(edge, edge, -edge, -edge);
    QCOMPARE(inkIn(picture, picture.rect()), inkIn(picture, inside));
    const QRect textRect = tree()->viewport()->fontMetrics().boundingRect(
        inside, Qt::AlignHCenter | Qt::TextWordWrap, FirstRun::hintText());
    QVERIFY2(textRect.height() < inside.height() / 2, qPrintable(QString::number(textRect.height())));
}

void TestFirstRun::dropStartsFirstCategory()
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(m_dir.filePath("Downloads/report.txt")),
                  QUrl::fromLocalFile(m_dir.filePath("Downloads/broken.lnk")),
                  QUrl::fromLocalFile(m_dir.filePath("Downloads/tool.sh"))});
    // Anywhere on the empty tree.
    QVERIFY(dropAt(tree()->viewport(), middleBand().center(), &mime));

    QCOMPARE(m_requested, QStringList{"Downloads"});
    QCOMPARE(m_model->rowCount(), 1);
    QCOMPARE(m_model->categories().first()->name(), "Downloads");
    // Every file goes to the new category the way a drop on its grid sends it, the broken shortcut
    // too (the controller refuses it).
    QCOMPARE(m_droppedIds, QList<int>({500, 500, 500}));
    QCOMPARE(m_dropped.at(0)->name(), "report");
    QCOMPARE(m_dropped.at(0)->filePath(), m_dir.filePath("Downloads/report.txt"));
    QCOMPARE(m_dropped.at(0)->workingDirectory(), m_dir.filePath("Downloads"));
    QVERIFY(!m_dropped.at(1)->isValid());
    QCOMPARE(m_dropped.at(2)->name(), "tool");

    // From now on the tree is an ordinary one: files go only onto a grid.
    tree()->collapseAll();
    QVERIFY(!dropAt(tree()->viewport(), middleBand().center(), &mime));
    QCOMPARE(m_requested.size(), 1);
}

void TestFirstRun::textRefused()
{
    QMimeData mime;
    mime.setText(m_dir.filePath("Downloads/report.txt"));
    QVERIFY(!dropAt(tree()->viewport(), middleBand().center(), &mime));
    QVERIFY(m_requested.isEmpty());
    QCOMPARE(m_model->rowCount(), 0);
}

void TestFirstRun::nothingToAdd()
{
    // Nothing that could be added: no category is made for it.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(m_dir.filePath("Downloads/broken.lnk"))});
    QVERIFY(dropAt(tree()->viewport(), middleBand().center(), &mime));
    QVERIFY(m_requested.isEmpty());
    QCOMPARE(m_model->rowCount(), 0);
    QVERIFY(m_dropped.empty());
}

void TestFirstRun::categoryNotMade()
{
    // The store refused the category: the dropped files go nowhere (and are not leaked).
    m_makeCategory = false;
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(m_dir.filePath("Downloads/report.txt"))});
    QVERIFY(dropAt(tree()->viewport(), middleBand().center(), &mime));
    QCOMPARE(m_requested, QStringList{"Downloads"});
    QVERIFY(m_dropped.empty());
}

void TestFirstRun::categoryName_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("name");
    QTest::addRow("file") << QList<QUrl>{QUrl::fromLocalFile("/home/me/Downloads/report.pdf")} << "Downloads";
    QTest::addRow("the first file decides")
        << QList<QUrl>{QUrl::fromLocalFile("/opt/tools/run.sh"), QUrl::fromLocalFile("/home/me/Music/a.ogg")}
        << "tools";
    QTest::addRow("folder with a trailing slash")
        << QList<QUrl>{QUrl::fromLocalFile("/home/me/Projects/pexo/")} << "Projects";
    QTest::addRow("file at the root") << QList<QUrl>{QUrl::fromLocalFile("/notes.txt")} << "Files";
    QTest::addRow("web address") << QList<QUrl>{QUrl("https://example.org/page.html")} << "example.org";
    QTest::addRow("nothing") << QList<QUrl>{} << "Files";
}

void TestFirstRun::categoryName()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, name);
    QCOMPARE(FirstRun::categoryNameForDrop(urls), name);
}

QTEST_MAIN(TestFirstRun)
#include "tst_firstrun.moc"
