// SPDX-License-Identifier: GPL-3.0-or-later
// Finds things on the X screen for the end-to-end tests, so that they click where the program really
// draws an icon instead of where a font or a style might put it.
//
//   screen_probe solid FILE.png RRGGBB        write a 32 x 32 PNG of one colour (an icon to look for)
//   screen_probe find [--in IMAGE] RRGGBB...  for each colour, the bounding box of the pixels of exactly
//                                             that colour on the screen (or in IMAGE), as "X Y W H" in
//                                             screen coordinates, or "-" when there is none
//   screen_probe column [--in IMAGE] X Y0 Y1  the runs of one colour along column X from Y0 to Y1, one
//                                             "FIRST LAST RRGGBB" a line
//   screen_probe row [--in IMAGE] Y X0 X1     the same along row Y from X0 to X1
//
// A whole screen is grabbed once per call; every colour asked for is looked up in that one picture.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: screen_probe solid FILE.png RRGGBB\n"
                         "       screen_probe find [--in IMAGE] RRGGBB...\n"
                         "       screen_probe column [--in IMAGE] X Y0 Y1\n");
    return 2;
}

bool parseColour(const QString &text, QRgb *colour)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    if (!ok || text.size() != 6)
        return false;
    *colour = 0xff000000u | value;
    return true;
}

QString colourName(QRgb colour)
{
    return QString::asprintf("%06x", colour & 0xffffffu);
}

// The screen, or the image named after --in (which is taken off the arguments).
QImage picture(QStringList *args)
{
    QImage image;
    if (args->size() >= 2 && args->at(0) == "--in") {
        image.load(args->at(1));
        args->erase(args->begin(), args->begin() + 2);
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        image = screen->grabWindow(0).toImage();
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

int solid(const QStringList &args)
{
    QRgb colour = 0;
    if (args.size() != 2 || !parseColour(args.at(1), &colour))
        return usage();
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(args.at(0), "PNG") ? 0 : 1;
}

int find(QStringList args)
{
    const QImage image = picture(&args);
    if (image.isNull() || args.isEmpty())
        return usage();
    for (const QString &name : std::as_const(args)) {
        QRgb colour = 0;
        if (!parseColour(name, &colour))
            return usage();
        int left = image.width(), top = image.height(), right = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (line[x] != colour)
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (right < 0)
            std::printf("-\n");
        else
            std::printf("%d %d %d %d\n", left, top, right - left + 1, bottom - top + 1);
    }
    return 0;
}

// The runs of one colour along a column (vertical) or a row of the picture.
int runs(QStringList args, bool vertical)
{
    const QImage image = picture(&args);
    if (image.isNull() || args.size() != 3)
        return usage();
    const int across = args.at(0).toInt();
    const int length = vertical ? image.height() : image.width();
    const int first = std::max(0, args.at(1).toInt());
    const int last = std::min(length - 1, args.at(2).toInt());
    if (across < 0 || across >= (vertical ? image.width() : image.height()))
        return usage();
    const auto colourAt = [&](int along) {
        return vertical ? image.pixel(across, along) : image.pixel(along, across);
    };
    int runStart = first;
    for (int along = first; along <= last; ++along) {
        const QRgb colour = colourAt(along);
        if (along == last || colourAt(along + 1) != colour) {
            std::printf("%d %d %s\n", runStart, along, qPrintable(colourName(colour)));
            runStart = along + 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Test environments default Qt to the offscreen platform, which has nothing to grab.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString mode = args.takeFirst();
    if (mode == "solid")
        return solid(args);
    if (mode == "find")
        return find(args);
    if (mode == "column" || mode == "row")
        return runs(args, mode == "column");
    return usage();
}
