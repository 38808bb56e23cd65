// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/OwnerLock.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(const char *what, int error)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

bool sameFile(int fd, const QByteArray &path)
{
    struct stat opened = {};
    struct stat current = {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &current) == 0 &&
           opened.st_dev == current.st_dev && opened.st_ino == current.st_ino;
}

} // namespace

OwnerLock::OwnerLock(const QString &path) : m_path(path) {}

OwnerLock::~OwnerLock()
{
    release();
}

OwnerLock::Result OwnerLock::tryAcquire()
{
    if (m_fd >= 0)
        return Result::Acquired;
    const QByteArray path = QFile::encodeName(m_path);
    // A few rounds at most: each one that fails means an owner removed its file meanwhile.
    for (int round = 0; round < 8; ++round) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd < 0) {
            m_error = systemError("cannot open the lock file", errno);
            return Result::Failed;
        }
        struct stat status = {};
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(fd);
            m_error = QStringLiteral("the lock file is not a regular file");
            return Result::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return Result::HeldByOther;
            m_error = systemError("cannot lock the lock file", error);
            return Result::Failed;
        }
        // The previous owner removes its file before it drops the lock: when that happened between
        // our open and our lock, we hold a file that no longer has this name.
        if (!sameFile(fd, path)) {
            ::close(fd);
            continue;
        }
        // The process id is for people looking at the folder; the lock itself is what counts.
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) != pid.size()) {
            // A full disk: the lock holds all the same.
        }
        m_fd = fd;
        m_error.clear();
        return Result::Acquired;
    }
    m_error = QStringLiteral("the lock file keeps being replaced");
    return Result::Failed;
}

void OwnerLock::release()
{
    if (m_fd < 0)
        return;
    const QByteArray path = QFile::encodeName(m_path);
    // Only our own file: someone may have deleted it and another owner made a new one.
    if (sameFile(m_fd, path))
        ::unlink(path.constData());
    ::close(m_fd);
    m_fd = -1;
}

bool OwnerLock::isHeld(const QString &path)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat status = {};
    bool held = false;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // drops the shared lock, if we got it
    return held;
}
