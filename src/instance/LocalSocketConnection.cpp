// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/LocalSocketConnection.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Waits until the socket is ready for `events` (or hung up); false when the deadline passed first.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        // Recomputed each pass, so an interrupted or timed-out poll then waits only for the time
        // that is left.
        const qint64 remaining = deadline.remainingTime(); // -1: no deadline
        if (remaining == 0)
            return false;
        pollfd entry = {fd, events, 0};
        // poll takes an int of milliseconds, so a longer wait is split into hour-long polls that
        // loop.
        const int ready = ::poll(&entry, 1, remaining < 0 ? -1 : int(qMin<qint64>(remaining, 3600 * 1000)));
        if (ready > 0)
            return true;
        // EINTR just retries. A poll that timed out returns 0 and loops back to the remaining-time
        // check, which then ends with false.
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

} // namespace

LocalSocketConnection::~LocalSocketConnection()
{
    close();
}

void LocalSocketConnection::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool LocalSocketConnection::connectTo(const QString &path)
{
    close();
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the terminating NUL that the zeroed address supplies, so a path that
    // fills it is refused.
    if (encoded.isEmpty() || size_t(encoded.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));

    // Non-blocking: a listener whose queue is full refuses at once instead of holding us.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A full queue fails at once with EAGAIN instead of waiting.
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool LocalSocketConnection::send(QByteArrayView bytes, QDeadlineTimer deadline)
{
    qsizetype sent = 0;
    while (m_fd >= 0 && sent < bytes.size()) {
        // MSG_NOSIGNAL makes a hung-up peer give EPIPE and false, instead of SIGPIPE ending the
        // process.
        const ssize_t written = ::send(m_fd, bytes.data() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (written > 0) {
            sent += written;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        // The socket buffer is full, so wait for room until the deadline. A written count of 0
        // ends with false.
        if (written < 0 && errno == EAGAIN && waitFor(m_fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return m_fd >= 0;
}

bool LocalSocketConnection::receive(QByteArray *received, const Complete &complete, qsizetype maxBytes,
                                    QDeadlineTimer deadline)
{
    char buffer[4096];
    while (!complete(*received)) {
        if (m_fd < 0)
            return false;
        // Each recv is capped at the room left, so received never exceeds maxBytes. Once it
        // reaches that while still incomplete, the result is false.
        const qsizetype room = maxBytes - received->size();
        if (room <= 0)
            return false;
        const ssize_t count = ::recv(m_fd, buffer, size_t(qMin<qsizetype>(room, sizeof buffer)), 0);
        if (count > 0) {
            received->append(buffer, count);
            continue;
        }
        if (count == 0)
            return false; // hung up first
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || !waitFor(m_fd, POLLIN, deadline))
            return false;
    }
    return true;
}

bool LocalSocketConnection::hasHungUp(QDeadlineTimer deadline)
{
    if (m_fd < 0)
        return true;
    for (;;) {
        char byte = 0;
        const ssize_t count = ::recv(m_fd, &byte, 1, MSG_PEEK);
        // Peeking leaves pending bytes for receive. A count of 0 means an orderly hang-up, and any
        // other hard error counts as hung up too.
        if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR))
            return true;
        // Waiting data counts as open. With nothing there yet, it waits until the deadline and
        // then looks again.
        if (count > 0 || (errno == EAGAIN && !waitFor(m_fd, POLLIN, deadline)))
            return false;
    }
}
