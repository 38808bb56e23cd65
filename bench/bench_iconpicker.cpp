// SPDX-License-Identifier: GPL-3.0-or-later
// How long the icon picker takes to open on a file with many icons, and to finish reading them.
//
//   bench_iconpicker [file] [runs]
//
// Default file (also for an empty argument): the 200-icon PE fixture of the tests
// (tests/data/icons/many.dll), found beside the build tree. Prints the median and the worst of each
// figure over the runs. Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "dialogs/IconPicker.h"
#include "icons/extractIcon.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Figures
{
    std::vector<double> values;

    void add(qint64 nanoseconds) { values.push_back(nanoseconds / 1e6); }
    double median()
    {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[values.size() / 2];
    }
    double worst() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

QString defaultFile()
{
    // build/<preset>/bench/bench_iconpicker -> <source>/tests/data/icons/many.dll
    QDir dir(QCoreApplication::applicationDirPath());
    return QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("../../../tests/data/icons/many.dll")));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QStringList args = app.arguments();
    const QString file = args.size() > 1 && !args.at(1).isEmpty() ? args.at(1) : defaultFile();
    const int runs = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 11;
    const int count = iconCount(file);
    if (count <= 0) {
        std::fprintf(stderr, "bench_iconpicker: no icons in %s\n", qPrintable(file));
        return 1;
    }
    const int initial = count * 3 / 4;

    Figures direct;   // iconCount + every extractIcon in a row: what a picker without slicing would block for
    Figures opened;   // construction, openFile and show, until the first frame with the selection is drawn
    Figures complete; // until every icon has been read
    Figures longestBlock; // the longest single pass of the event loop while the icons fill in

    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        int total = iconCount(file);
        for (int index = 0; index < total; ++index)
            extractIcon(file, index);
        direct.add(timer.nsecsElapsed());

        timer.restart();
        IconPicker picker;
        picker.openFile(file, initial);
        picker.show();
        picker.grab(); // draws the dialog as the first frame would
        opened.add(timer.nsecsElapsed());

        qint64 longest = 0;
        while (picker.isLoading()) {
            QElapsedTimer pass;
            pass.start();
            QCoreApplication::processEvents();
            longest = std::max(longest, pass.nsecsElapsed());
        }
        complete.add(timer.nsecsElapsed());
        longestBlock.add(longest);
        if (picker.iconIndex() != initial)
            std::fprintf(stderr, "bench_iconpicker: selection lost\n");
    }

    QTextStream out(stdout);
    const auto row = [&out](const char *what, Figures &figures) {
        out << "  " << QString::fromLatin1(what).leftJustified(40)
            << QString::number(figures.median(), 'f', 1) << " / " << QString::number(figures.worst(), 'f', 1)
            << '\n';
    };
    out << "icon picker on " << file << " (" << count << " icons, initial index " << initial << "), " << runs
        << " runs, milliseconds (median / worst)\n";
    row("every icon read in a row (no picker):", direct);
    row("picker open, first frame drawn:", opened);
    row("picker with every icon read:", complete);
    row("longest event-loop pass while filling:", longestBlock);
    return 0;
}
