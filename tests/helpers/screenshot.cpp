// Saves the whole X screen ($DISPLAY) as a PNG file, or describes an image file.
//
//   screenshot FILE.png          grab the root window of $DISPLAY into FILE.png
//   screenshot --describe FILE   print "WIDTHxHEIGHT colours N" of an image file (N stops counting
//                                at 4096), exit 1 when the file is not a readable image
//
// The describe mode lets shell tests tell a real picture from an empty or one-colour file.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <cstdio>
#include <cstring>

namespace {

int describe(const char *path)
{
    QImage image(QString::fromLocal8Bit(path));
    if (image.isNull()) {
        std::fprintf(stderr, "screenshot: %s is not a readable image\n", path);
        return 1;
    }
    image = image.convertToFormat(QImage::Format_RGB32);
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
    if (argc == 3 && std::strcmp(argv[1], "--describe") == 0)
        return describe(argv[2]);
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: screenshot FILE.png | screenshot --describe FILE\n");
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
    const QPixmap shot = screen->grabWindow(0);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "screenshot: could not save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
