// SPDX-License-Identifier: GPL-3.0-or-later
// A drop of 500 files of mixed kinds onto a category's grid in the main window's tree: the time from
// the drop event until the last new item has been handed over, and beside it, per kind of file, the
// cost of building one item and the part of it that icon extraction takes alone.
//
//   bench_filedrop [test data folder]     (default: tests/data of the source tree)
#include "../tests/data/shortcuts/LnkWriter.h"
#include "bench_common.h"
#include "desktop/ShortcutReader.h"
#include "icons/extractIcon.h"
#include "models/CategoryItemModel.h"
#include "store/Category.h"
#include "store/RunItem.h"
#include "widgets/DroppedFile.h"
#include "widgets/IconBoxTreeWidget.h"
#include "widgets/MainWindow.h"
#include "widgets/RunItemListWidget.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using bench::drainEvents;
using bench::median;

// Eleven kinds of fifty files each make 550 files, of which the drop takes 500.
constexpr int FilesPerKind = 50;
// The first of the seven drops is reported on its own; the median is taken over the other six.
constexpr int Rounds = 7;

// One kind of dropped file: `make` writes each file, and `paths` collects every path written so
// that the per-kind timing below reuses the very same files.
struct Kind
{
    const char *name;
    bool shortcut;                                 // the icon comes through ShortcutReader::icon()
    std::function<bool(const QString &path)> make; // writes one file of the kind at path
    QString suffix;
    QStringList paths;
};

// Truncates any existing file and returns true only when every byte has been written.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Without an argument, the fixtures are looked for three folders above the executable's
    // folder, in tests/data.
    const QString data = argc > 1
                             ? QString::fromLocal8Bit(argv[1])
                             : QDir(QCoreApplication::applicationDirPath()).filePath("../../../tests/data");
    const QString icons = data + "/icons/";
    const QString shortcuts = data + "/shortcuts/";
    // These two fixtures stand for the whole set; if either is absent the run stops before writing
    // anything.
    if (!QFile::exists(icons + "app32.exe") || !QFile::exists(shortcuts + "arguments.lnk")) {
        std::fprintf(stderr, "bench_filedrop: no fixtures in %s\n", qPrintable(data));
        return 1;
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString root = dir.path() + "/";
    // Turns a fixture into a maker that copies it to the given path; the temporary folder is new,
    // so QFile::copy never meets an existing destination.
    const auto copyOf = [](const QString &fixture) {
        return [fixture](const QString &path) { return QFile::copy(fixture, path); };
    };
    // The target of the ".lnk, local target" kind; it must exist before the kinds list because
    // that maker captures it by reference.
    const QString localTarget = root + "target.exe";
    QFile::copy(icons + "app32.exe", localTarget);

    QList<Kind> kinds{
        {"executable script",
         false,
         [](const QString &path) {
             return writeBytes(path, "#!/bin/sh\nexec true\n") &&
                    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         },
         ".sh",
         {}},
        {"text document",
         false,
         [](const QString &path) { return writeBytes(path, QByteArray(4096, 'x')); },
         ".txt",
         {}},
        {"binary document",
         false,
         [](const QString &path) {
             // A quarter megabyte of bytes that vary with their position, so the document is not
             // plain text.
             QByteArray bytes(256 * 1024, '\0');
             for (int i = 0; i < bytes.size(); ++i)
                 bytes[i] = char((i * 7919) >> 3);
             return writeBytes(path, bytes);
         },
         ".pdf",
         {}},
        {"png image", false, copyOf(icons + "image.png"), ".png", {}},
        {"svg image", false, copyOf(icons + "image.svg"), ".svg", {}},
        {"PE exe", false, copyOf(icons + "app32.exe"), ".exe", {}},
        {"PE dll, 200 icons", false, copyOf(icons + "many.dll"), ".dll", {}},
        {".desktop, icon file",
         true,
         [&](const QString &path) {
             return writeBytes(path, "[Desktop Entry]\nType=Application\nName=Viewer\nExec=env --verbose %f\n"
                                     "Icon=" +
                                         (icons + "image.png").toUtf8() + "\n");
         },
         ".desktop",
         {}},
        {".desktop, theme icon", true, copyOf(shortcuts + "quoted-arguments.desktop"), ".desktop", {}},
        {".lnk, Windows target", true, copyOf(shortcuts + "arguments.lnk"), ".lnk", {}},
        {".lnk, local target",
         true,
         [&](const QString &path) {
             // Only the local base path is set, so the shortcut points at the copied executable in
             // the temporary folder.
             LnkContents contents;
             contents.localBasePath = localTarget.toStdU16String();
             const std::vector<uint8_t> bytes = writeLnk(contents);
             return writeBytes(
                 path, QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
         },
         ".lnk",
         {}},
    };
    // Fifty of each kind, the kinds interleaved as a real selection would be; 550 files in all, so that
    // dropping the first 500 covers every kind.
    QList<QUrl> urls;
    for (int i = 0; i < FilesPerKind; ++i) {
        for (int k = 0; k < kinds.size(); ++k) {
            Kind &kind = kinds[k];
            // The name carries the kind's index and the file's number, e.g. k = 3 (png image), i =
            // 12 gives "file-3-12.png".
            const QString path = root + QStringLiteral("file-%1-%2%3").arg(k).arg(i).arg(kind.suffix);
            if (!kind.make(path)) {
                std::fprintf(stderr, "bench_filedrop: cannot write %s\n", qPrintable(path));
                return 1;
            }
            kind.paths << path;
            urls << QUrl::fromLocalFile(path);
        }
    }
    // 500 = 45 × 11 + 5, so every kind appears at least 45 times in the drop.
    urls = urls.mid(0, 500);

    MainWindow window;
    window.resize(400, 600);
    // One category with id 1, expanded, so that its grid exists and can take the drop.
    auto *model = new CategoryItemModel;
    IconBoxTreeWidget *tree = window.treeWidget();
    tree->setModel(model);
    auto *category = new Category;
    category->setId(1);
    category->setName("Dropped");
    model->setCategories({category});
    tree->expandAll();
    window.show();
    QElapsedTimer exposure;
    exposure.start();
    // Waits at most five seconds for the window to be exposed, then carries on even if it never
    // was.
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && exposure.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    drainEvents();

    QElapsedTimer clock;
    qint64 lastEmission = 0;
    int emitted = 0;
    int withIcon = 0;
    // Each handed-over item stamps the time since the drop started; the figure is this last stamp,
    // not the moment sendEvent returns.
    tree->setDropHandler([&](std::unique_ptr<RunItem> item, int) {
        lastEmission = clock.nsecsElapsed();
        ++emitted;
        // Counts items that came with an icon; it is reset each round, so the printed count is the
        // last round's.
        withIcon += item->icon().isNull() ? 0 : 1;
    });

    // The debug line of every file without an icon is part of the cost; it goes nowhere here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    QMimeData mime;
    mime.setUrls(urls);
    // The centre of the first cell in the grid of category row 0.
    const QPoint onGrid = tree->visualRect(model->index(0, 0, model->index(0, 0))).center();
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QList<double> drops;
    double firstDrop = 0;
    for (int round = 0; round < Rounds; ++round) {
        emitted = 0;
        withIcon = 0;
        // Enter and move are sent before the drop, and the round fails unless both were accepted.
        QDragEnterEvent enter(onGrid, offered, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(onGrid, offered, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        QDropEvent drop(onGrid, offered, &mime, Qt::LeftButton, Qt::NoModifier);
        // Started just before the drop, so lastEmission is measured from this moment.
        clock.start();
        QApplication::sendEvent(tree->viewport(), &drop);
        const double ms = lastEmission / 1e6;
        // Every item must have been handed over by the time sendEvent returns; any later delivery
        // counts as missing.
        if (emitted != urls.size() || !enter.isAccepted() || !move.isAccepted()) {
            std::fprintf(stderr, "bench_filedrop: %d of %d items announced\n", emitted, int(urls.size()));
            return 1;
        }
        // The first drop meets cold caches and would skew the median, so it is kept apart.
        if (round == 0)
            firstDrop = ms;
        else
            drops << ms;
        // Runs whatever the drop left pending, so that it does not fall into the next round's
        // time.
        drainEvents();
    }
    std::printf("drop of %d files (%d kinds, %d with an icon): first %.1f ms, then median %.1f ms "
                "(%.1f us per file) over %d drops\n\n",
                int(urls.size()), int(kinds.size()), withIcon, firstDrop, median(drops),
                median(drops) * 1000 / urls.size(), Rounds - 1);

    std::printf("%-22s %14s %16s %8s\n", "kind", "item us/file", "extractIcon us", "icon");
    for (const Kind &kind : kinds) {
        // What extractIcon is asked for: the file itself, or the icon source a shortcut settles on.
        QList<QPair<QString, int>> sources;
        // Plain files are their own icon source at index 0; a shortcut gives its icon location, or
        // else its path, with a negative index clamped to 0.
        for (const QString &path : kind.paths) {
            if (!kind.shortcut) {
                sources.append({path, 0});
                continue;
            }
            ShortcutReader reader(path);
            QString location = reader.iconLocation();
            int index = reader.iconIndex();
            if (location.isEmpty()) {
                location = reader.path();
                index = 0;
            }
            sources.append({location, std::max(index, 0)});
        }
        QList<double> item, icon;
        bool found = false;
        // Each round times building items from every file of the kind, then extracting icons from
        // every source, both as microseconds per file.
        for (int round = 0; round < Rounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            for (const QString &path : kind.paths)
                delete runItemFromDroppedFile(path);
            item << timer.nsecsElapsed() / 1e3 / kind.paths.size();
            timer.restart();
            for (const auto &source : sources)
                found = !extractIcon(source.first, source.second).isNull();
            icon << timer.nsecsElapsed() / 1e3 / kind.paths.size();
        }
        // One line per kind: median item cost, median extraction cost, and whether an icon was
        // found.
        std::printf("%-22s %14.1f %16.1f %8s\n", kind.name, median(item), median(icon), found ? "yes" : "no");
    }
    std::printf("\nmedians of %d rounds of %d files per kind; \"icon\" says whether the kind yields one\n",
                Rounds, FilesPerKind);
    return 0;
}
