// SPDX-License-Identifier: GPL-3.0-or-later
// The baseline of the start-up benchmark: a bare Qt 6 widgets program that shows one main window.
// Its title (default "Bare window", or the first argument) is what bench/startup.sh waits for.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("Bare window"));
    window.resize(400, 600);
    window.show();
    return app.exec();
}
