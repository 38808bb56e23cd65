// A small program around SingleApplication for tests that need real processes.
//
//   single_instance_probe [--send MESSAGE] [--timeout MS] [--window hidden|minimized|maximized|normal]
//
// It prints "running 0" or "running 1" (the answer of isRunning). A process that finds another one
// running sends MESSAGE when asked to, prints "sent 1" or "sent 0" and ends. The owner prints "ready",
// then one "message <text>" line per received message (followed by "window <visible> <state>" when it
// has an activation window) until its standard input closes.

#include "app/SingleApplication.h"

#include <QCommandLineParser>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString stateName(Qt::WindowStates state)
{
    if (state & Qt::WindowMinimized)
        return "minimized";
    if (state & Qt::WindowMaximized)
        return "maximized";
    if (state & Qt::WindowFullScreen)
        return "fullscreen";
    return "normal";
}

} // namespace

int main(int argc, char **argv)
{
    SingleApplication app(argc, argv);

    QCommandLineParser parser;
    const QCommandLineOption sendOption("send", "Message for the running instance.", "message");
    const QCommandLineOption timeoutOption("timeout", "Send timeout in ms.", "ms", "5000");
    const QCommandLineOption windowOption("window", "Activation window and its first state.", "state");
    parser.addOptions({sendOption, timeoutOption, windowOption});
    parser.process(app);

    const bool running = app.isRunning();
    say(QString("running %1").arg(running ? 1 : 0));
    if (running) {
        if (parser.isSet(sendOption)) {
            const bool sent = app.sendMessage(parser.value(sendOption), parser.value(timeoutOption).toInt());
            say(QString("sent %1").arg(sent ? 1 : 0));
        }
        return 0;
    }

    QWidget window;
    window.setWindowTitle("probe");
    window.resize(200, 100);
    if (parser.isSet(windowOption)) {
        const QString state = parser.value(windowOption);
        if (state == "minimized")
            window.showMinimized();
        else if (state == "maximized")
            window.showMaximized();
        else if (state == "normal")
            window.showNormal();
        app.setActivationWindow(&window);
    }

    // Connected after the activation, so that the window line shows its outcome.
    QObject::connect(&app, &SingleApplication::messageReceived, &app, [&](const QString &message) {
        say("message " + message);
        if (app.activationWindow())
            say(QString("window %1 %2").arg(window.isVisible() ? 1 : 0).arg(stateName(window.windowState())));
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            QCoreApplication::quit();
    });

    say("ready");
    return app.exec();
}
