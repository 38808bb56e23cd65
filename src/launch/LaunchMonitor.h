// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "launch/LaunchFailure.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <sys/types.h>

class QTimer;

// Hears of every failed start, also of those that only show after the start: it watches the processes
// that launching started, without blocking, until they end (and reaps them). A program that ends with
// an error right after its start, and a document opener that ends with an error at any time, count as
// failed starts. The one instance lives as long as the application object; the user-facing report
// listens to its signal.
class LaunchMonitor : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LaunchMonitor)

public:
    enum class Role
    {
        Program, // the item's own program (or the terminal emulator it runs in)
        Opener,  // the desktop's opener, started for a document, folder or URL
    };

    // A program that ends with an error within this time after its start most likely never ran.
    static constexpr int QuickExitMilliseconds = 5000;

    // Null while there is no application object (nothing could be watched then).
    static LaunchMonitor *instance();

    // Tells the listeners that `name` failed to start. Without an application object, nobody listens.
    static void report(const QString &name, Launch::Failure failure, int code = 0);
    // Watches a started child process until it ends; its failures are reported under `name` (an empty
    // name: reaped, but not reported). Without an application object the process is not watched.
    static void watch(pid_t pid, Role role, const QString &name);

    // Processes being watched.
    int watchedCount() const { return int(m_watches.size()); }

    ~LaunchMonitor() override;

signals:
    void failed(const QString &name, Launch::Failure failure, int code);
    // A watched process ended; code as SessionProcess gives it.
    void processEnded(qint64 pid, int code);

private:
    struct Watch
    {
        pid_t pid = -1;
        Role role = Role::Program;
        QString name;
        QElapsedTimer sinceStart;
        int pidFd = -1; // -1: watched by polling
    };

    explicit LaunchMonitor(QObject *parent);
    void add(Watch watch);
    void check(pid_t pid);
    void pollAll();
    void ended(const Watch &watch, int code);

    QList<Watch> m_watches;
    QTimer *m_poll = nullptr;
};
