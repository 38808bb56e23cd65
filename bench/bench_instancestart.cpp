// SPDX-License-Identifier: GPL-3.0-or-later
// What the single-instance decision adds to a first start, where nothing runs yet: reading the command
// line, computing the program's and the catalogue's names, taking both locks (InstanceStart), listening
// on both sockets (LocalSocketListener), and giving everything up again at the end. Printed beside it:
// a second start's hand-over as far as this process goes (decision, connect, message, acknowledgement)
// against a listener in the same process, so without the running instance's own reaction.
//
//   bench_instancestart [RUNS]      (default 201 runs of each case; figures are medians in µs)
//
// Everything happens in a private runtime folder; no application object is needed for the start, as in
// the program. Process start-up (loading the libraries) is not part of these figures: bench/summon.sh
// measures a whole second start.
#include "bench_common.h"
#include "instance/LocalSocketListener.h"
#include "instance/LocalSocketPeer.h"
#include "start/InstanceStart.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

using bench::median;

double microseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 201;
    // The start itself needs no application object; the listeners do (socket notifiers).
    QCoreApplication app(argc, argv);
    QTemporaryDir runtime;
    QTemporaryDir folder;
    if (!runtime.isValid() || !folder.isValid())
        return 1;
    const InstanceIdentity identity = InstanceIdentity::make(runtime.path(), QStringLiteral("/usr/bin/pexo"),
                                                             folder.path(), ::getuid(), "bench");

    // A first start: decide, claim, listen; then the end: stop listening, give the names up.
    QList<double> decide;
    QList<double> listen;
    QList<double> end;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        auto start =
            std::make_unique<InstanceStart>(CommandLine::parse({"pexo"}), identity, InstanceStart::Timing());
        if (start->decide() != InstanceStart::Outcome::RunInstance)
            return 2;
        std::unique_ptr<InstanceClaim> claim = start->takeClaim();
        decide << microseconds(timer);

        timer.restart();
        std::vector<std::unique_ptr<LocalSocketListener>> listeners;
        for (const QString &path : claim->socketPaths()) {
            listeners.push_back(std::make_unique<LocalSocketListener>());
            if (!listeners.back()->listen(path))
                return 3;
        }
        listen << microseconds(timer);

        timer.restart();
        listeners.clear();
        claim.reset();
        end << microseconds(timer);
    }

    // A second start's hand-over, answered by a listener on a thread of its own.
    auto owner =
        std::make_unique<InstanceStart>(CommandLine::parse({"pexo"}), identity, InstanceStart::Timing());
    owner->decide();
    const std::unique_ptr<InstanceClaim> claim = owner->takeClaim();
    QThread thread;
    auto *listener = new LocalSocketListener;
    listener->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, listener, &QObject::deleteLater);
    QObject::connect(listener, &LocalSocketListener::connectionAccepted, listener, [](LocalSocketPeer *peer) {
        QObject::connect(peer, &LocalSocketPeer::readyRead, peer, [peer] {
            peer->read(1 << 16);
            peer->write("\x06");
            peer->closeWhenWritten();
        });
    });
    thread.start();
    bool listening = false;
    QMetaObject::invokeMethod(
        listener, [&] { listening = listener->listen(claim->socketPaths().first()); },
        Qt::BlockingQueuedConnection);
    if (!listening)
        return 4;
    QList<double> handOver;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        InstanceStart second(CommandLine::parse({"pexo", "--show"}), identity, InstanceStart::Timing());
        if (second.decide() != InstanceStart::Outcome::Finished || second.exitCode() != 0)
            return 5;
        handOver << microseconds(timer);
    }
    thread.quit();
    thread.wait();

    std::printf("single-instance decision, %d runs each (median µs)\n", runs);
    std::printf("%-58s %9.1f\n", "first start: command line, names, both locks", median(decide));
    std::printf("%-58s %9.1f\n", "first start: listening on both sockets", median(listen));
    std::printf("%-58s %9.1f\n", "end: sockets closed, names given up", median(end));
    std::printf("%-58s %9.1f\n", "second start: decision until acknowledged (no process start)",
                median(handOver));
    return 0;
}
