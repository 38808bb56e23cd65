// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/LocalSocketListener.h"

#include "instance/LocalSocketPeer.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcLocalSocket, "pexo.shell.localsocket")

namespace {

// After an accept() error that dropping cannot cure, the listener rests this long before it tries
// again, so that a connection it cannot take does not keep the event loop spinning.
constexpr int kResumeAfterMs = 100;
// Connections taken in one go; the notifier fires again for the rest.
constexpr int kAcceptsPerRound = 128;

QString systemError(const char *what, int error)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

int openSpare()
{
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

} // namespace

LocalSocketListener::LocalSocketListener(QObject *parent) : QObject(parent)
{
    m_resume.setSingleShot(true);
    connect(&m_resume, &QTimer::timeout, this, [this]() {
        if (m_notifier)
            m_notifier->setEnabled(true);
    });
}

LocalSocketListener::~LocalSocketListener()
{
    close();
}

bool LocalSocketListener::listen(const QString &path)
{
    close();
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (encoded.isEmpty() || size_t(encoded.size()) >= sizeof address.sun_path) {
        m_error = QStringLiteral("the socket path is empty or too long");
        return false;
    }
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));

    // The name is ours: whatever a killed owner left there goes.
    struct stat existing = {};
    if (::lstat(encoded.constData(), &existing) == 0 && !S_ISDIR(existing.st_mode))
        ::unlink(encoded.constData());

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_error = systemError("cannot create a socket", errno);
        return false;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        m_error = systemError("cannot bind the socket", errno);
        ::close(fd);
        return false;
    }
    // Connecting needs write access to the file; the folder it lies in is private as well.
    struct stat bound = {};
    if (::chmod(encoded.constData(), 0600) != 0 || ::lstat(encoded.constData(), &bound) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
        m_error = systemError("cannot listen on the socket", errno);
        ::close(fd);
        ::unlink(encoded.constData());
        return false;
    }

    m_fd = fd;
    m_path = path;
    m_fileDevice = quint64(bound.st_dev);
    m_fileInode = quint64(bound.st_ino);
    m_error.clear();
    m_dropped = 0;
    m_starved = false;
    m_spare = openSpare();
    m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LocalSocketListener::acceptPending);
    return true;
}

void LocalSocketListener::close()
{
    m_resume.stop();
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0) {
        // Only our own socket file: a new owner may have replaced it already.
        const QByteArray encoded = QFile::encodeName(m_path);
        struct stat current = {};
        if (::lstat(encoded.constData(), &current) == 0 && quint64(current.st_dev) == m_fileDevice &&
            quint64(current.st_ino) == m_fileInode)
            ::unlink(encoded.constData());
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_spare >= 0) {
        ::close(m_spare);
        m_spare = -1;
    }
    const QList<QPointer<LocalSocketPeer>> connections = std::exchange(m_connections, {});
    for (const QPointer<LocalSocketPeer> &peer : connections) {
        if (peer)
            peer->abort();
    }
}

void LocalSocketListener::acceptPending()
{
    for (int round = 0; round < kAcceptsPerRound && m_fd >= 0; ++round) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            m_starved = false;
            accept(fd);
            continue;
        }
        switch (errno) {
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
            continue; // that peer went away before we took it
        case EAGAIN:
            return;
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            if (!m_starved) {
                // Printf style: with no descriptor free, a sanitizer's checks of the stream operators
                // (which need a pipe) would fail.
                qCWarning(lcLocalSocket,
                          "Out of file descriptors: dropping connections on %s until some are free",
                          qUtf8Printable(m_path));
                m_starved = true;
            }
            if (!dropOnePending()) {
                pause();
                return;
            }
            continue;
        default:
            qCWarning(lcLocalSocket, "Cannot accept a connection on %s: %s", qUtf8Printable(m_path),
                      std::strerror(errno));
            pause();
            return;
        }
    }
}

void LocalSocketListener::accept(int fd)
{
    m_connections.removeAll(QPointer<LocalSocketPeer>());
    while (m_connections.size() >= m_maxConnections) {
        const QPointer<LocalSocketPeer> oldest = m_connections.takeFirst();
        if (oldest)
            oldest->abort();
    }
    auto *peer = new LocalSocketPeer(fd, this);
    m_connections.append(peer);
    emit connectionAccepted(peer);
}

bool LocalSocketListener::dropOnePending()
{
    if (m_spare < 0)
        m_spare = openSpare();
    if (m_spare < 0)
        return false;
    ::close(m_spare);
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
        ++m_dropped;
    }
    m_spare = openSpare();
    // Another thread may have taken the freed slot first; nothing pending is fine as well.
    return fd >= 0 || error == EAGAIN;
}

void LocalSocketListener::pause()
{
    if (!m_notifier)
        return;
    m_notifier->setEnabled(false);
    m_resume.start(kResumeAfterMs);
}

// Compiled here rather than with the other generated code, so that the sanitizer exception of this
// unit (see src/CMakeLists.txt) covers its signals too.
#include "moc_LocalSocketListener.cpp"
