// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/LaunchMonitor.h"

#include "launch/SessionProcess.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <climits>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Exit codes of xdg-open: 2 a file that does not exist, 3 no tool to open it; every other non-zero
// code is an error of the opener or of the application it ran.
constexpr int OpenerFileMissing = 2;
constexpr int OpenerNoTool = 3;
// What shells and loaders report for a command that cannot be run or whose parts are missing.
constexpr int CannotExecute = 126;
constexpr int NotFound = 127;
// Where process descriptors are missing (old kernels, some sandboxes), ended processes are found by
// looking every so often.
constexpr int PollMilliseconds = 500;

int openPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    Q_UNUSED(pid)
    return -1;
#endif
}

} // namespace

LaunchMonitor::LaunchMonitor(QObject *parent) : QObject(parent) {}

LaunchMonitor::~LaunchMonitor()
{
    // The processes outlive Pexo: they are left alone, only the descriptors go.
    for (const Watch &watch : std::as_const(m_watches)) {
        if (watch.pidFd >= 0)
            ::close(watch.pidFd);
    }
}

LaunchMonitor *LaunchMonitor::instance()
{
    static QPointer<LaunchMonitor> monitor;
    if (!monitor && QCoreApplication::instance())
        monitor = new LaunchMonitor(QCoreApplication::instance());
    return monitor;
}

void LaunchMonitor::report(const QString &name, Launch::Failure failure, int code)
{
    if (LaunchMonitor *monitor = instance())
        emit monitor->failed(name, failure, code);
}

void LaunchMonitor::watch(pid_t pid, Role role, const QString &name)
{
    LaunchMonitor *monitor = instance();
    if (!monitor || pid <= 0)
        return;
    Watch watch;
    watch.pid = pid;
    watch.role = role;
    watch.name = name;
    watch.sinceStart.start();
    watch.pidFd = openPidFd(pid);
    monitor->add(std::move(watch));
}

void LaunchMonitor::add(Watch watch)
{
    const pid_t pid = watch.pid;
    if (watch.pidFd >= 0) {
        auto *notifier = new QSocketNotifier(watch.pidFd, QSocketNotifier::Read, this);
        // A process descriptor turns readable once the process has ended.
        connect(notifier, &QSocketNotifier::activated, this, [this, notifier, pid]() {
            notifier->setEnabled(false);
            notifier->deleteLater();
            check(pid);
        });
    } else {
        if (!m_poll) {
            m_poll = new QTimer(this);
            m_poll->setInterval(PollMilliseconds);
            connect(m_poll, &QTimer::timeout, this, &LaunchMonitor::pollAll);
        }
        m_poll->start();
    }
    m_watches.append(std::move(watch));
}

void LaunchMonitor::check(pid_t pid)
{
    for (qsizetype i = 0; i < m_watches.size(); ++i) {
        if (m_watches.at(i).pid != pid)
            continue;
        int code = 0;
        if (!SessionProcess::reapIfEnded(pid, &code))
            return;
        const Watch watch = m_watches.takeAt(i);
        if (watch.pidFd >= 0)
            ::close(watch.pidFd);
        ended(watch, code);
        return;
    }
}

void LaunchMonitor::pollAll()
{
    QList<pid_t> polled;
    for (const Watch &watch : std::as_const(m_watches)) {
        if (watch.pidFd < 0)
            polled.append(watch.pid);
    }
    for (const pid_t pid : std::as_const(polled))
        check(pid);
    if (m_poll && polled.isEmpty())
        m_poll->stop();
}

void LaunchMonitor::ended(const Watch &watch, int code)
{
    emit processEnded(watch.pid, code);
    // INT_MIN: somebody else reaped it, so there is nothing to tell.
    if (code == 0 || code == INT_MIN || watch.name.isEmpty())
        return;
    if (watch.role == Role::Opener) {
        if (code == OpenerNoTool)
            emit failed(watch.name, Launch::Failure::NoApplication, code);
        else if (code == OpenerFileMissing)
            emit failed(watch.name, Launch::Failure::FileMissing, code);
        else
            emit failed(watch.name, Launch::Failure::OpenerFailed, code);
        return;
    }
    if (watch.sinceStart.elapsed() > QuickExitMilliseconds)
        return;
    if (code == NotFound)
        emit failed(watch.name, Launch::Failure::PartMissing, code);
    else if (code == CannotExecute)
        emit failed(watch.name, Launch::Failure::NotRunnable, code);
    else
        emit failed(watch.name, Launch::Failure::EndedAtOnce, code);
}
