// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for file drops on the category tree: any program can offer a drag of
// "text/uri-list", so its bytes are outside input. They are dropped onto a category's grid in a real
// tree; every URL must come out as exactly one new item of that category. The working folder holds a few
// small shortcut and icon files, so that relative "file:" URLs reach the readers behind the drop.
#include "models/CategoryItemModel.h"
#include "store/Category.h"
#include "store/RunItem.h"
#include "widgets/IconBoxTreeWidget.h"
#include "widgets/RunItemListWidget.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Tree
{
    Tree()
    {
        tree.resize(300, 400);
        auto *model = new CategoryItemModel;
        tree.setModel(model);
        auto *category = new Category;
        category->setId(5);
        model->setCategories({category});
        tree.expandAll();
        tree.show();
        QCoreApplication::processEvents();
        onGrid = tree.visualRect(model->index(0, 0, model->index(0, 0))).center();
        tree.setDropHandler([this](std::unique_ptr<RunItem> item, int id) {
            ++emitted;
            if (id != 5 || item->id() != 0 || item->position() != 0)
                abort();
        });
    }

    IconBoxTreeWidget tree;
    QPoint onGrid;
    int emitted = 0;
};

// A few files of the kinds a drop meets, written into the working folder once.
void writeWorkingFolder(const QString &path)
{
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(path + QLatin1Char('/') + QLatin1String(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    };
    write("a.desktop", "[Desktop Entry]\nType=Application\nName=A\nExec=sh -c true %f\nIcon=b.png\n");
    write("c.lnk", QByteArray::fromHex("4c0000000114020000000000c000000000000046"));
    write("d.txt", "text");
    QDir(path).mkdir(QStringLiteral("e.dir"));
    QFile::link(QStringLiteral("d.txt"), path + QStringLiteral("/f"));
}

Tree *tree = nullptr;
QTemporaryDir *folder = nullptr;

} // namespace

// The application is never destroyed (see LLVMFuzzerInitialize), so fontconfig's caches are still held
// at exit.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// Everything that lives for the whole run, made before the first input: the application, the working
// folder and the tree, shown once so that fonts and styles are loaded outside the inputs. Only the
// folder is removed at exit. Qt's own globals made during the run go first at exit, and a widget
// application taken down after them crashes in its clean-up, which is not what is tested here.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_filedrop";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    folder = new QTemporaryDir;
    writeWorkingFolder(folder->path());
    QDir::setCurrent(folder->path());
    tree = new Tree;
    std::atexit([] { delete folder; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"),
                 QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const qsizetype urls = mime.urls().size();
    tree->emitted = 0;
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(tree->onGrid, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->tree.viewport(), &enter);
    QDropEvent drop(tree->onGrid, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->tree.viewport(), &drop);
    // One item per URL, and the drop never reported as taken.
    if (tree->emitted != urls || drop.isAccepted())
        abort();
    return 0;
}
