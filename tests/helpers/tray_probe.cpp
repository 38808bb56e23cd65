// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for a tray application, used by the end-to-end tests of the X harness itself.
//
// It starts the way a tray program does: without a system tray it says so and ends with exit code 1;
// otherwise it shows a tray icon and a main window and reports on stdout, one line each, every
// activation of the icon. A right click (Context) ends it with exit code 0.
//
//   tray_probe [--title TITLE] [--stay-on-context]
//
// Lines written: "tray-available: true|false", "ready" once the icon and window are shown,
// "activated: Trigger|Context|DoubleClick|MiddleClick|Unknown" per activation, "window-pressed" per
// mouse press in the main window (a test clicks there to know that the events before have been read).

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QString reasonName(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return "Trigger";
    case QSystemTrayIcon::Context:
        return "Context";
    case QSystemTrayIcon::DoubleClick:
        return "DoubleClick";
    case QSystemTrayIcon::MiddleClick:
        return "MiddleClick";
    case QSystemTrayIcon::Unknown:
        break;
    }
    return "Unknown";
}

class PressReport : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            say("window-pressed");
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption titleOption("title", "Title of the main window.", "title", "Probe");
    const QCommandLineOption stayOption("stay-on-context", "Keep running after a right click.");
    parser.addOption(titleOption);
    parser.addOption(stayOption);
    parser.process(app);

    const bool trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    say(trayAvailable ? QString("tray-available: true") : QString("tray-available: false"));
    if (!trayAvailable)
        return 1;

    // The program's own icon, read through the ICO plug-in as the real program reads it.
    QIcon icon(":/img/icon.ico");
    if (icon.availableSizes().isEmpty()) {
        say("error: the application icon could not be read");
        return 2;
    }

    QApplication::setQuitOnLastWindowClosed(false);
    QMainWindow window;
    window.setWindowTitle(parser.value(titleOption));
    auto *label = new QLabel("tray probe", &window);
    label->installEventFilter(new PressReport(label));
    window.setCentralWidget(label);
    window.resize(240, 120);

    QSystemTrayIcon tray(icon, &window);
    tray.setToolTip("Close the probe with right click");
    const bool stayOnContext = parser.isSet(stayOption);
    QObject::connect(&tray, &QSystemTrayIcon::activated, &app,
                     [stayOnContext](QSystemTrayIcon::ActivationReason reason) {
                         say("activated: " + reasonName(reason));
                         if (reason == QSystemTrayIcon::Context && !stayOnContext)
                             QTimer::singleShot(0, qApp, &QCoreApplication::quit);
                     });
    tray.show();
    window.show();
    say("ready");
    return app.exec();
}
