// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on a catalogue it may only read (a folder without write permission; the test
// holds itself to the permission bits even as root): the window shows the catalogue's categories and
// items and says that changes are not saved; a change the user tries is refused with a message in
// the status bar; nothing in the folder changes. It needs a system tray, so CTest runs it in a
// private X session.

#include "../../support/ModalAnswer.h"
#include "../../support/PermissionBits.h"
#include "AppHarness.h"
#include "models/CategoryItemModel.h"
#include "store/Category.h"
#include "store/DataManager.h"
#include "store/RunItem.h"
#include "widgets/IconBoxTreeWidget.h"
#include "widgets/MainWindow.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QInputDialog>
#include <QStatusBar>
#include <QTest>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace {

QByteArray folderState(const QString &path)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QFileInfo &entry :
         QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        hash.addData(entry.fileName().toUtf8());
        QFile file(entry.filePath());
        if (entry.isFile() && file.open(QIODevice::ReadOnly))
            hash.addData(file.readAll());
    }
    return hash.result();
}

using AppHarness::mainWindow;

} // namespace

class ReadOnlyCatalogueTest : public QObject
{
    Q_OBJECT

private slots:
    void showsTheCatalogueAndWhyItIsReadOnly();
    void refusesAChangeWithAMessage();
    void quit();

private:
    CategoryItemModel *model() const
    {
        return qobject_cast<CategoryItemModel *>(mainWindow()->treeWidget()->model());
    }
};

void ReadOnlyCatalogueTest::showsTheCatalogueAndWhyItIsReadOnly()
{
    MainWindow *window = mainWindow();
    QVERIFY(window && window->isVisible());
    QCOMPARE(model()->rowCount(), 2);
    const Category *tools = model()->categories().at(0);
    QCOMPARE(tools->name(), QString("Tools"));
    QCOMPARE(tools->runItems().size(), 3);
    QVERIFY(window->notice().contains("read-only"));
    QVERIFY(window->notice().contains(QDir::current().absoluteFilePath("Pexo.sqlite")));
    QVERIFY(window->findChild<QWidget *>("notice")->isVisible());
}

void ReadOnlyCatalogueTest::refusesAChangeWithAMessage()
{
    MainWindow *window = mainWindow();
    answerNextModal<QInputDialog>([](QInputDialog *dialog) {
        dialog->setTextValue("New");
        dialog->accept();
    });
    emit window->addCategoryRequested();
    QCOMPARE(model()->rowCount(), 2);
    QVERIFY2(window->statusBar()->currentMessage().startsWith("Not saved:"),
             qPrintable(window->statusBar()->currentMessage()));
    QVERIFY(window->statusBar()->currentMessage().contains("read-only"));

    // A rename reaches the store, which refuses it the same way.
    window->statusBar()->clearMessage();
    answerNextModal<QInputDialog>([](QInputDialog *dialog) {
        dialog->setTextValue("Renamed");
        dialog->accept();
    });
    emit window->treeWidget()->renameCategoryRequested(model()->index(0, 0));
    QVERIFY(window->statusBar()->currentMessage().startsWith("Not saved:"));
}

void ReadOnlyCatalogueTest::quit()
{
    QMetaObject::invokeMethod(mainWindow(), &MainWindow::quitRequested, Qt::QueuedConnection);
}

int main(int argc, char **argv)
{
    const AppHarness::WorkFolder work;
    if (!work.isCurrent())
        return 1;
    {
        // The catalogue as the program leaves it, written before anything runs.
        int setupArgc = 1;
        QCoreApplication setup(setupArgc, argv);
        DataManager store;
        std::unique_ptr<Category> tools(store.addCategory(0, "Tools"));
        std::unique_ptr<Category> empty(store.addCategory(1, "Empty"));
        for (int i = 0; tools && i < 3; ++i) {
            auto *item = new RunItem;
            item->setCategoryId(tools->id());
            item->setPosition(i);
            item->setName(QString("tool %1").arg(i));
            item->setFilePath("/bin/true");
            store.addRunItem(item);
            tools->addRunItem(item);
        }
    }
    ::chmod(QFile::encodeName(work.path()).constData(), 0555);
    const QByteArray before = folderState(work.path());

    AppHarness::ProgramRun run;
    {
        PermissionBitsApply asUser;
        if (!asUser.isActive()) {
            std::fprintf(stderr, "FAIL: the permission bits cannot be made to apply\n");
            return 1;
        }
        run = AppHarness::runWithChecks(argc, argv, [argc, argv](MainWindow *) {
            ReadOnlyCatalogueTest test;
            return QTest::qExec(&test, argc, argv);
        });
    }
    const QByteArray after = folderState(work.path());
    ::chmod(QFile::encodeName(work.path()).constData(), 0700);
    return AppHarness::outcome(run, {{after == before, "the read-only folder changed"}},
                               "after the event loop: exit code 0, the folder unchanged");
}

#include "tst_readonlycatalogue.moc"
