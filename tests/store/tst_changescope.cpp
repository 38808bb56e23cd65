// SPDX-License-Identifier: GPL-3.0-or-later
// The transaction of a change (ChangeScope): a scope left without commit writes nothing, the store's
// operations inside a change's scope join its one transaction, and an operation that gives up fails the
// whole change.

#include "store/BackupSchedule.h"
#include "store/CatalogueConnection.h"
#include "store/CatalogueWriter.h"
#include "store/Category.h"
#include "store/ChangeScope.h"
#include "store/DataManager.h"
#include "store/RunItem.h"

#include <QDir>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>
#include <sqlite3.h>

namespace {

RunItem *newItem(int categoryId, int position, const QString &name)
{
    auto *item = new RunItem;
    item->setCategoryId(categoryId);
    item->setPosition(position);
    item->setName(name);
    item->setFilePath("/usr/bin/" + name);
    return item;
}

// Every row of both tables, on the store's connection.
QStringList rows()
{
    QStringList found;
    QSqlQuery query(QSqlDatabase::database());
    for (const char *sql : {"SELECT cat_id, position, name FROM Category ORDER BY cat_id",
                            "SELECT ri_id, cat_id, position, name FROM RunItem ORDER BY ri_id"}) {
        if (!query.exec(QLatin1String(sql)))
            return {"query failed: " + QString::fromLatin1(sql)};
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i).toString();
            found << values.join('|');
        }
    }
    return found;
}

// Whether the store's connection is outside any transaction (SQLite's autocommit mode).
bool outsideTransaction()
{
    const QVariant handle = QSqlDatabase::database().driver()->handle();
    return sqlite3_get_autocommit(*static_cast<sqlite3 *const *>(handle.constData())) != 0;
}

// The catalogue the tests change: "Tools" with the items a, b, c at positions 0..2.
struct Catalogue
{
    Catalogue() : tools(store.addCategory(0, "Tools"))
    {
        for (const QString &name : QStringList{"a", "b", "c"}) {
            RunItem *item = newItem(tools->id(), tools->runItems().count(), name);
            store.addRunItem(item);
            tools->addRunItem(item);
        }
    }

    DataManager store;
    std::unique_ptr<Category> tools;
};

using Change = std::function<void(Catalogue &)>;

} // namespace

Q_DECLARE_METATYPE(Change)

class TestChangeScope : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void leftWithoutCommitWritesNothing_data();
    void leftWithoutCommitWritesNothing();
    void writesInsideJoinTheChange();
    void operationThatGivesUpFailsTheChange();
    void refusedCatalogueOpensNoTransaction();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_startDir;
};

void TestChangeScope::init()
{
    m_startDir = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestChangeScope::cleanup()
{
    QDir::setCurrent(m_startDir);
    m_dir.reset();
}

void TestChangeScope::leftWithoutCommitWritesNothing_data()
{
    QTest::addColumn<Change>("change");
    QTest::addRow("nothing written") << Change([](Catalogue &) {});
    QTest::addRow("a category added")
        << Change([](Catalogue &catalogue) { delete catalogue.store.addCategory(1, "Added"); });
    QTest::addRow("an item deleted and the rest moved up") << Change([](Catalogue &catalogue) {
        RunItem *first = catalogue.tools->runItemAt(0);
        catalogue.tools->removeRunItem(first);
        std::unique_ptr<RunItem> removed(first);
        QVERIFY(catalogue.store.deleteRunItem(first));
        catalogue.store.updateItemPositions(catalogue.tools.get());
    });
    QTest::addRow("a category deleted and brought back") << Change([](Catalogue &catalogue) {
        QVERIFY(catalogue.store.deleteCategory(catalogue.tools.get()));
        QVERIFY(catalogue.store.restoreCategory(catalogue.tools.get()));
    });
    QTest::addRow("renamed") << Change([](Catalogue &catalogue) {
        catalogue.tools->setName("Renamed");
        catalogue.store.updateCategory(catalogue.tools.get());
        catalogue.tools->runItemAt(1)->setName("renamed");
        catalogue.store.updateRunItem(catalogue.tools->runItemAt(1));
    });
}

void TestChangeScope::leftWithoutCommitWritesNothing()
{
    QFETCH(Change, change);
    Catalogue catalogue;
    const QStringList before = rows();
    QCOMPARE(before.size(), 4);
    {
        ChangeScope scope = catalogue.store.openChange();
        QVERIFY(scope.isOpen());
        change(catalogue);
        QVERIFY(!outsideTransaction());
    }
    QVERIFY(outsideTransaction());
    QCOMPARE(rows(), before);

    // The connection is ready for the next change.
    {
        ChangeScope scope = catalogue.store.openChange();
        std::unique_ptr<Category> added(catalogue.store.addCategory(1, "Next"));
        QVERIFY(added);
        QVERIFY(scope.commit());
    }
    QCOMPARE(rows().size(), before.size() + 1);
}

void TestChangeScope::writesInsideJoinTheChange()
{
    Catalogue catalogue;
    const QStringList before = rows();
    ChangeScope scope = catalogue.store.openChange();
    std::unique_ptr<Category> added(catalogue.store.addCategory(1, "Added"));
    QVERIFY(added && added->id() > 0);
    std::unique_ptr<RunItem> item(newItem(added->id(), 0, "d"));
    QCOMPARE(catalogue.store.addRunItem(item.get()), item.get());
    // Each operation said it was stored, yet neither has committed on its own.
    QVERIFY(!outsideTransaction());
    QCOMPARE(rows().size(), before.size() + 2); // the change sees its own rows
    QVERIFY(scope.commit());
    QVERIFY(outsideTransaction());
    QCOMPARE(rows().size(), before.size() + 2);
    QCOMPARE(catalogue.store.lastWriteError(), QString());
}

// An operation that returns without committing its scope (as one does when a statement of it fails)
// takes the whole change back, including what went before it; later operations of the change write
// nothing.
void TestChangeScope::operationThatGivesUpFailsTheChange()
{
    {
        DataManager store;
        std::unique_ptr<Category> tools(store.addCategory(0, "Tools"));
        QVERIFY(tools);
    }
    CatalogueConnection catalogue;
    BackupSchedule backups(catalogue, QDate(2024, 3, 1));
    CatalogueWriter writer(catalogue, backups);
    const QStringList before = rows();

    ChangeScope change(writer);
    std::unique_ptr<Category> added(writer.addCategory(1, "Added"));
    QVERIFY(added);
    {
        ChangeScope operation(writer, ChangeScope::OnFailedStatement::LeaveToOperation);
        QVERIFY(operation.isOpen()); // joined the change
    }
    QVERIFY(!change.isOpen());
    std::unique_ptr<Category> skipped(writer.addCategory(2, "Skipped"));
    QVERIFY(!skipped);
    QVERIFY(!change.commit());
    QVERIFY(outsideTransaction());
    QCOMPARE(rows(), before);
}

// The user's change on a catalogue that takes none: refused once, with the reason kept for the user,
// and no statement of it reaches the file.
void TestChangeScope::refusedCatalogueOpensNoTransaction()
{
    QVERIFY(QDir().mkdir("Pexo.sqlite")); // a folder where the catalogue should be
    DataManager store;
    QCOMPARE(store.access(), DataManager::Access::Unavailable);
    QSignalSpy refused(&store, &DataManager::writeRefused);
    {
        ChangeScope scope = store.openChange();
        QVERIFY(!scope.isOpen());
        QVERIFY(!store.addCategory(0, "Tools"));
        QVERIFY(!scope.commit());
    }
    QCOMPARE(refused.count(), 1);
    QCOMPARE(store.lastWriteError(), store.accessProblem());
    QVERIFY(QFileInfo("Pexo.sqlite").isDir());
}

QTEST_MAIN(TestChangeScope)
#include "tst_changescope.moc"
