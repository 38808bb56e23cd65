// SPDX-License-Identifier: GPL-3.0-or-later
// Saves the whole X screen ($DISPLAY) as a PNG file, or describes an image file.
//
//   screenshot FILE.png [X Y W H]
//                                grab the root window of $DISPLAY (or the rectangle X Y W H of the
//                                screen) into FILE.png
//   screenshot --describe FILE [X Y W H]
//                                print "WIDTHxHEIGHT colours N" of an image file, or of the rectangle
//                                X Y W H of it (N stops counting at 4096); exit 1 when the file is not
//                                a readable image
//   screenshot --count FILE RRGGBB [X Y W H]
//                                print how many pixels of the image (or of the rectangle) have the
//                                colour RRGGBB (hexadecimal)
//
// The describe mode lets shell tests tell a real picture from an empty or one-colour file; the count
// mode tells whether a colour that only a style rule can paint is on the screen.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The image at path, cut to the rectangle of the four arguments when there are any; null on errors.
QImage load(const char *path, int argc, char **argv)
{
    QImage image(QString::fromLocal8Bit(path));
    if (image.isNull()) {
        std::fprintf(stderr, "screenshot: %s is not a readable image\n", path);
        return {};
    }
    image = image.convertToFormat(QImage::Format_RGB32);
    if (argc == 0)
        return image;
    if (argc != 4) {
        std::fprintf(stderr, "screenshot: a rectangle is X Y W H\n");
        return {};
    }
    const QRect rect = QRect(std::atoi(argv[0]), std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]))
                           .intersected(image.rect());
    if (rect.isEmpty()) {
        std::fprintf(stderr, "screenshot: the rectangle lies outside the image\n");
        return {};
    }
    return image.copy(rect);
}

int count(const char *path, const char *colour, int argc, char **argv)
{
    bool ok = false;
    const QRgb wanted = qRgb(0, 0, 0) | QByteArray(colour).toUInt(&ok, 16);
    const QImage image = load(path, argc, argv);
    if (!ok || image.isNull())
        return 1;
    long long matches = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            matches += line[x] == wanted;
    }
    std::printf("%lld\n", matches);
    return 0;
}

int describe(const char *path, int argc, char **argv)
{
    const QImage image = load(path, argc, argv);
    if (image.isNull())
        return 1;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 4096; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width() && colours.size() < 4096; ++x)
            colours.insert(line[x]);
    }
    std::printf("%dx%d colours %lld\n", image.width(), image.height(),
                static_cast<long long>(colours.size()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--describe") == 0)
        return describe(argv[2], argc - 3, argv + 3);
    if (argc >= 4 && std::strcmp(argv[1], "--count") == 0)
        return count(argv[2], argv[3], argc - 4, argv + 4);
    if ((argc != 2 && argc != 6) || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: screenshot FILE.png [X Y W H] | screenshot --describe FILE [X Y W H] | "
                             "screenshot --count FILE RRGGBB [X Y W H]\n");
        return 2;
    }
    // Test environments default Qt to the offscreen platform, which has nothing to grab.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "screenshot: no screen on this display\n");
        return 1;
    }
    const QPixmap shot = argc == 6 ? screen->grabWindow(0, std::atoi(argv[2]), std::atoi(argv[3]),
                                                        std::atoi(argv[4]), std::atoi(argv[5]))
                                   : screen->grabWindow(0);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "screenshot: could not save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
