// SPDX-License-Identifier: GPL-3.0-or-later
// How long the applications dialog takes to open on a machine with many installed applications, and
// to show every icon.
//
//   bench_applications [entries] [runs]
//
// Generates a data tree in a temporary folder (default 2,000 desktop entries, each translated into 40
// languages like a desktop's own programs; half with an icon of the hicolor theme installed there, half
// with a PNG file), points $XDG_DATA_HOME, $XDG_DATA_DIRS and the icon theme at it, and measures, as
// the median and worst over the runs (the first run included, on files just written):
// - reading the menu (InstalledApplications::scan) alone, and, for comparison, reading every entry
//   with the reader a drop uses;
// - from the tool bar's action (dialog built, menu read) to the dialog's first frame drawn, with the
//   icons of the lines on screen;
// - from there, scrolling page by page to the end until every icon has been shown.
// Each figure also comes as the median processor time of the process, which a busy machine disturbs
// less than the clock.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "desktop/DesktopEntry.h"
#include "desktop/InstalledApplications.h"
#include "dialogs/ApplicationsDialog.h"
#include "models/InstalledApplicationModel.h"
#include "system/readRegularFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Processor time of this process, in nanoseconds: steadier than the clock on a shared machine.
qint64 processorTime()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// One figure measured both by the clock and by processor time.
class Stopwatch
{
public:
    Stopwatch() { restart(); }
    void restart()
    {
        m_clock.start();
        m_processor = processorTime();
    }
    qint64 clock() const { return m_clock.nsecsElapsed(); }
    qint64 processor() const { return processorTime() - m_processor; }

private:
    QElapsedTimer m_clock;
    qint64 m_processor = 0;
};

struct Figures
{
    std::vector<double> values;
    std::vector<double> processor;

    void add(const Stopwatch &watch)
    {
        values.push_back(double(watch.clock()) / 1e6);
        processor.push_back(double(watch.processor()) / 1e6);
    }
    double processorMedian()
    {
        std::sort(processor.begin(), processor.end());
        return processor.empty() ? 0 : processor[processor.size() / 2];
    }
    double median()
    {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[values.size() / 2];
    }
    double worst() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

const char *const Languages[] = {"ar", "be",    "bg", "ca", "cs", "da", "de", "el", "en_GB", "eo",
                                 "es", "et",    "eu", "fa", "fi", "fr", "gl", "he", "hr",    "hu",
                                 "id", "it",    "ja", "kk", "ko", "lt", "lv", "nb", "nl",    "pl",
                                 "pt", "pt_BR", "ro", "ru", "sk", "sl", "sr", "sv", "tr",    "uk"};

bool write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray translated(const QByteArray &key, const QByteArray &value)
{
    QByteArray lines = key + '=' + value + '\n';
    for (const char *language : Languages)
        lines += key + '[' + language + "]=" + value + " (" + language + ")\n";
    return lines;
}

// A desktop entry the way a desktop's own programs ship them: translated texts, actions, MIME types.
QByteArray entry(int number, const QByteArray &icon)
{
    const QByteArray n = QByteArray::number(number);
    return "[Desktop Entry]\nType=Application\nVersion=1.0\n" + translated("Name", "Program " + n) +
           translated("GenericName", "Generated Tool") +
           translated("Comment", "Does the generated thing number " + n + " for you") +
           translated("Keywords", "generated;tool;number" + n + ";") + "Exec=sh -c true %U\nIcon=" + icon +
           "\nTerminal=false\nCategories=Utility;\nMimeType=text/plain;image/png;\nStartupNotify=true\n"
           "Actions=new-window;\n\n[Desktop Action new-window]\n" +
           translated("Name", "New Window") + "Exec=sh -c true --new-window\n";
}

bool generate(const QString &root, int count)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    if (!write(root + "/share/icons/hicolor/index.theme",
               "[Icon Theme]\nName=Hicolor\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\nType=Fixed\n"))
        return false;
    for (int i = 0; i < count; ++i) {
        image.fill(QColor::fromHsv((i * 37) % 360, 200, 220));
        QString iconPath;
        QByteArray icon;
        if (i % 2 == 0) {
            icon = "generated-app-" + QByteArray::number(i);
            iconPath = root + "/share/icons/hicolor/32x32/apps/" + QString::fromLatin1(icon) + ".png";
        } else {
            iconPath = root + "/share/pixmaps/app-" + QString::number(i) + ".png";
            icon = iconPath.toUtf8();
        }
        QDir().mkpath(QFileInfo(iconPath).absolutePath());
        if (!image.save(iconPath, "PNG"))
            return false;
        // A few vendors keep their entries in a folder of their own.
        const QString file = i % 10 == 0 ? QString("/share/applications/vendor/app%1.desktop").arg(i)
                                         : QString("/share/applications/app%1.desktop").arg(i);
        if (!write(root + file, entry(i, icon)))
            return false;
    }
    return true;
}

// Runs the event loop until `widget` has been painted once.
class PaintWatcher : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 11;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("home")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(dir.filePath("share")));
    qputenv("LANGUAGE", "de");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("pexo.*.debug=false"));
    QIcon::setThemeSearchPaths({dir.filePath("share/icons")});
    QIcon::setThemeName(QStringLiteral("hicolor"));

    QElapsedTimer generation;
    generation.start();
    if (!generate(dir.path(), count)) {
        std::fprintf(stderr, "bench_applications: cannot write the data tree\n");
        return 1;
    }
    const double generationMs = double(generation.nsecsElapsed()) / 1e6;

    Figures scan;
    Figures dropReader;
    Figures firstFrame;
    Figures allIcons;
    int listed = 0;
    int iconsAtFirstFrame = 0;
    int pages = 0;
    qint64 bytes = 0;
    for (int run = 0; run < runs; ++run) {
        Stopwatch timer;
        listed = int(InstalledApplications::scan().size());
        scan.add(timer);

        const QList<InstalledApplication> applications = InstalledApplications::scan();
        timer.restart();
        bytes = 0;
        for (const InstalledApplication &application : applications) {
            QByteArray content;
            if (readRegularFile(application.filePath, DesktopEntry::MaximumSize, &content)) {
                bytes += content.size();
                listed += DesktopEntry::parse(content).name.isEmpty() ? 1 : 0; // never: keeps the call
            }
        }
        dropReader.add(timer);

        // What the tool bar's action does, up to the first frame on the screen.
        timer.restart();
        ApplicationsDialog dialog;
        dialog.setCategories({{1, QStringLiteral("Tools")}});
        dialog.setApplications(InstalledApplications::scan());
        PaintWatcher watcher;
        dialog.list()->viewport()->installEventFilter(&watcher);
        dialog.show();
        while (!watcher.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        firstFrame.add(timer);
        iconsAtFirstFrame = dialog.model()->loadedIconCount();

        // Page by page to the end, each page drawn, until every line has shown its icon.
        timer.restart();
        QScrollBar *bar = dialog.list()->verticalScrollBar();
        pages = 1;
        while (dialog.model()->loadedIconCount() < dialog.model()->rowCount() &&
               bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + bar->pageStep());
            dialog.list()->viewport()->repaint();
            ++pages;
        }
        allIcons.add(timer);
        if (dialog.model()->loadedIconCount() != dialog.model()->rowCount())
            std::fprintf(stderr, "bench_applications: %d of %d icons shown\n",
                         dialog.model()->loadedIconCount(), dialog.model()->rowCount());
    }

    QTextStream out(stdout);
    const auto row = [&out](const char *what, Figures &figures) {
        out << "  " << QString::fromLatin1(what).leftJustified(48)
            << QString::number(figures.median(), 'f', 1) << " / " << QString::number(figures.worst(), 'f', 1)
            << "   (processor time " << QString::number(figures.processorMedian(), 'f', 1) << ")\n";
    };
    out << "applications dialog: " << count << " desktop entries ("
        << QString::number(double(bytes) / 1024 / 1024, 'f', 1) << " MB, generated in "
        << QString::number(generationMs, 'f', 0) << " ms), " << runs
        << " runs, milliseconds (median / worst)\n";
    row("reading the menu (scan):", scan);
    row("reading every entry with the drop's reader:", dropReader);
    row("action to the dialog's first frame:", firstFrame);
    row("then every icon shown, page by page:", allIcons);
    out << "  icons read for the first frame: " << iconsAtFirstFrame << ", pages to the end: " << pages
        << '\n';
    return listed < 0 ? 1 : 0;
}
