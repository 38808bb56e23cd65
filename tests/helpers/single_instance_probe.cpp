// SPDX-License-Identifier: GPL-3.0-or-later
// A small program that starts the way the instance program does, for tests that need real processes:
// InstanceStart decides before the application object exists (identity from the program file and the
// working folder), and a process that runs as the instance receives through SingleApplication.
//
//   single_instance_probe [--instance] [--transfer-fails REASON] [--max-files N] [--answer-ms MS]
//                         [-- PEXO OPTIONS]
//
// It prints "outcome <name> <exit code>", then what the start printed ("out <line>", "err <line>").
// Running as the instance it prints "ready", then one "message <text>" line per received message.
// With --instance it carries out each message as the program's command instead and prints one line
// per command: "show <token>", "hide", "quit" (and ends with 0), "export <path>", "import <path>";
// the stand-in export and import succeed unless --transfer-fails gives the reason. With --max-files
// it can open only N more files once it listens; --answer-ms bounds the wait for a running instance
// to take the command. It also ends when its standard input closes.

#include "app/InstanceCommands.h"
#include "app/SingleApplication.h"
#include "instance/LocalSocketConnection.h"
#include "start/CommandLine.h"
#include "start/InstanceStart.h"
#include "system/currentExecutable.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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

void sayMessages(SingleApplication *app)
{
    app->setMessageAnswer([](const QString &message) {
        say("message " + message);
        return QString();
    });
}

} // namespace

int main(int argc, char **argv)
{
    bool carryOutCommands = false;
    QString transferFailure;
    int maxFiles = -1;
    InstanceStart::Timing timing;
    QStringList arguments{QString::fromLocal8Bit(argv[0])};
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--instance") == 0)
            carryOutCommands = true;
        else if (std::strcmp(argv[i], "--transfer-fails") == 0 && i + 1 < argc)
            transferFailure = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--max-files") == 0 && i + 1 < argc)
            maxFiles = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--answer-ms") == 0 && i + 1 < argc)
            timing.answerMs = std::atoi(argv[++i]);
    }
    for (++i; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    InstanceStart start(CommandLine::parse(arguments), InstanceIdentity::ofProgram(currentExecutablePath()),
                        timing);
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
    window.quit = [&claim] {
        // Whether a later start could still reach this process, as it would try.
        bool listening = false;
        for (const QString &socket : claim->socketPaths())
            listening = LocalSocketConnection().connectTo(socket) || listening;
        say(QString("quit listening %1").arg(listening ? 1 : 0));
        QCoreApplication::quit();
    };
    std::unique_ptr<InstanceCommands> commands;
    if (carryOutCommands) {
        commands = std::make_unique<InstanceCommands>(&app, window);
        const auto standIn = [transferFailure](const char *what) {
            return [transferFailure, what](const QString &path) {
                say(QString::fromLatin1(what) + ' ' + path);
                return transferFailure;
            };
        };
        commands->setCatalogueTransfer({standIn("export"), standIn("import")});
    } else {
        sayMessages(&app);
    }
    if (maxFiles >= 0)
        limitFiles(maxFiles);

    endWhenInputCloses(&app);
    say("ready");
    const int exitCode = app.exec();
    commands.reset();
    return exitCode;
}
