// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/LocalSocketPeer.h"

#include <QSocketNotifier>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

LocalSocketPeer::LocalSocketPeer(int descriptor, QObject *parent) : QObject(parent), m_fd(descriptor)
{
    m_readNotifier = new QSocketNotifier(qintptr(descriptor), QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, [this]() {
        // Readable also means hung up: find out which without taking the bytes.
        char byte = 0;
        const ssize_t count = ::recv(m_fd, &byte, 1, MSG_PEEK);
        // Waiting bytes go to readyRead receivers. Zero bytes or a hard error close the
        // connection, while EAGAIN or EINTR just wait for the next notice.
        if (count > 0) {
            emit readyRead();
        } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
            abort();
        }
    });
    m_writeNotifier = new QSocketNotifier(qintptr(descriptor), QSocketNotifier::Write, this);
    // Enabled only while flush holds bytes the socket would not take, so an idle writable socket
    // does not fire constantly.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &LocalSocketPeer::flush);
}

LocalSocketPeer::~LocalSocketPeer()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray LocalSocketPeer::read(qsizetype maxBytes)
{
    QByteArray bytes;
    // Empty both for no data and for errors. A hang-up also gives empty, since recv then returns
    // 0.
    if (m_fd < 0 || maxBytes <= 0)
        return bytes;
    bytes.resize(maxBytes);
    for (;;) {
        const ssize_t count = ::recv(m_fd, bytes.data(), size_t(maxBytes), 0);
        if (count >= 0) {
            bytes.truncate(count);
            return bytes;
        }
        if (errno != EINTR) {
            bytes.clear();
            return bytes;
        }
    }
}

bool LocalSocketPeer::write(QByteArrayView bytes)
{
    if (m_fd < 0 || m_closing)
        return false;
    // Queued first, so the bytes keep their order behind any still unsent. The result is false
    // when flushing found the peer gone.
    m_pending.append(bytes.data(), bytes.size());
    flush();
    return m_fd >= 0;
}

void LocalSocketPeer::flush()
{
    while (m_fd >= 0 && !m_pending.isEmpty()) {
        const ssize_t written = ::send(m_fd, m_pending.constData(), size_t(m_pending.size()), MSG_NOSIGNAL);
        if (written > 0) {
            m_pending.remove(0, written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && errno == EAGAIN) {
            // Resumes from the write notifier once the socket has room; the rest stays in
            // m_pending.
            m_writeNotifier->setEnabled(true);
            return;
        } else {
            abort(); // the peer is gone
            return;
        }
    }
    if (m_fd < 0)
        return;
    m_writeNotifier->setEnabled(false);
    // After closeWhenWritten, sending the last pending byte closes the connection.
    if (m_closing)
        finish();
}

void LocalSocketPeer::closeWhenWritten()
{
    if (m_fd < 0)
        return;
    // Later writes are refused from here on; if nothing is pending, flush closes at once.
    m_closing = true;
    flush();
}

void LocalSocketPeer::abort()
{
    m_pending.clear();
    finish();
}

void LocalSocketPeer::finish()
{
    if (m_fd < 0)
        return;
    // Either notifier may be the one whose signal brought us here.
    for (QSocketNotifier *notifier : {m_readNotifier, m_writeNotifier}) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    m_readNotifier = m_writeNotifier = nullptr;
    ::close(m_fd);
    m_fd = -1;
    // Emitted once only: m_fd is -1 by now, so a later abort or finish returns early.
    emit disconnected();
}

// Compiled here rather than with the other generated code, so that the sanitizer exception of this
// unit (see src/CMakeLists.txt) covers its signals too.
#include "moc_LocalSocketPeer.cpp"
