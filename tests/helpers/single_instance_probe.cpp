// SPDX-License-Identifier: GPL-3.0-or-later
// A small program around SingleApplication for tests that need real processes.
//
//   single_instance_probe [--send MESSAGE] [--timeout MS] [--window hidden|minimized|maximized|normal]
//                         [--max-files N]
//
// It prints "running 0" or "running 1" (the answer of isRunning). A process that finds another one
// running sends MESSAGE when asked to, prints "sent 1" or "sent 0" and ends. The owner prints "ready",
// then one "message <text>" line per received message (followed by "window <visible> <state>" when it
// has an activation window) until its standard input closes. With --max-files it can open only N
// more files once it listens.
//
//   single_instance_probe --instance [--transfer-fails REASON] [--max-files N] -- [PEXO OPTIONS]
//
// Starts the way the program does (InstanceStart before the application object, identity from the
// program file and the working folder) and prints "outcome <name> <exit code>", then what the start
// printed ("out <line>", "err <line>"). Running as the instance it prints "ready" and one line per
// command it carries out: "show <token>", "hide", "quit" (and ends with 0), "export <path>",
// "import <path>"; the stand-in export and import succeed unless --transfer-fails gives the reason.
// It also ends when its standard input closes.

#include "app/InstanceCommands.h"
#include "app/SingleApplication.h"
#include "start/CommandLine.h"
#include "start/InstanceStart.h"
#include "system/currentExecutable.h"

#include <QCommandLineParser>
#include <QDir>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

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

// Lets the process open only `more` files beyond those it has open now. The limit bounds the numbers
// of descriptors: it is set just above the `more` lowest free ones.
void limitFiles(int more)
{
    int highest = -1;
    std::vector<int> free;
    for (int i = 0; i < more; ++i)
        free.push_back(::dup(STDIN_FILENO));
    for (const int fd : free) {
        highest = std::max(highest, fd);
        ::close(fd);
    }
    rlimit limit = {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = rlim_t(highest + 1);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

void endWhenInputCloses(QObject *context)
{
    auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, context);
    QObject::connect(input, &QSocketNotifier::activated, context, [] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            QCoreApplication::quit();
    });
}

const char *outcomeName(InstanceStart::Outcome outcome)
{
    switch (outcome) {
    case InstanceStart::Outcome::RunInstance:
        return "run";
    case InstanceStart::Outcome::Finished:
        return "finished";
    case InstanceStart::Outcome::CatalogueInUse:
        return "catalogue-in-use";
    case InstanceStart::Outcome::NoAnswer:
        return "no-answer";
    case InstanceStart::Outcome::LeftToInstanceProgram:
        return "left";
    }
    return "?";
}

void sayLines(const char *prefix, const QString &text)
{
    for (const QString &line : text.split('\n', Qt::SkipEmptyParts))
        say(QString::fromLatin1(prefix) + ' ' + line);
}

int runInstance(int argc, char **argv)
{
    QString transferFailure;
    int maxFiles = -1;
    QStringList arguments{QString::fromLocal8Bit(argv[0])};
    int i = 2;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--transfer-fails") == 0 && i + 1 < argc)
            transferFailure = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--max-files") == 0 && i + 1 < argc)
            maxFiles = std::atoi(argv[++i]);
    }
    for (++i; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    InstanceStart start(CommandLine::parse(arguments), InstanceIdentity::ofProgram(currentExecutablePath()),
                        InstanceStart::Timing());
    const InstanceStart::Outcome outcome = start.decide();
    say(QString("outcome %1 %2").arg(QString::fromLatin1(outcomeName(outcome))).arg(start.exitCode()));
    sayLines("out", start.output());
    sayLines("err", start.errorOutput());
    if (outcome != InstanceStart::Outcome::RunInstance)
        return start.exitCode();

    const std::unique_ptr<InstanceClaim> claim = start.takeClaim();
    int count = 1;
    SingleApplication app(count, argv, claim->socketPaths());
    bool shown = false;
    InstanceCommands::Window window;
    window.bringToFront = [&shown] {
        shown = true;
        say("show " + QString::fromLatin1(qgetenv("XDG_ACTIVATION_TOKEN")));
    };
    window.isShownAndActive = [&shown] { return shown; };
    window.hide = [&shown] {
        shown = false;
        say("hide");
    };
    window.quit = [&app] {
        say(QString("quit listening %1").arg(app.isListening() ? 1 : 0));
        QCoreApplication::quit();
    };
    InstanceCommands commands(&app, window);
    const auto standIn = [transferFailure](const char *what) {
        return [transferFailure, what](const QString &path) {
            say(QString::fromLatin1(what) + ' ' + path);
            return transferFailure;
        };
    };
    commands.setCatalogueTransfer({standIn("export"), standIn("import")});
    if (maxFiles >= 0)
        limitFiles(maxFiles);

    endWhenInputCloses(&app);
    say("ready");
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--instance") == 0)
        return runInstance(argc, argv);

    SingleApplication app(argc, argv);

    QCommandLineParser parser;
    const QCommandLineOption sendOption("send", "Message for the running instance.", "message");
    const QCommandLineOption timeoutOption("timeout", "Send timeout in ms.", "ms", "5000");
    const QCommandLineOption windowOption("window", "Activation window and its first state.", "state");
    const QCommandLineOption maxFilesOption("max-files", "Files the owner may still open.", "count");
    parser.addOptions({sendOption, timeoutOption, windowOption, maxFilesOption});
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

    if (parser.isSet(maxFilesOption))
        limitFiles(parser.value(maxFilesOption).toInt());
    endWhenInputCloses(&app);
    say("ready");
    return app.exec();
}
