// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QString>
#include <functional>

// The client end of a Unix socket connection in plain blocking calls with deadlines: no Qt
// application object, event loop or socket notifier is needed, so a process can talk to another one
// before it has built anything.
class LocalSocketConnection
{
public:
    LocalSocketConnection() = default;
    ~LocalSocketConnection();
    LocalSocketConnection(const LocalSocketConnection &) = delete;
    LocalSocketConnection &operator=(const LocalSocketConnection &) = delete;

    // False when nobody listens at `path` (no socket file, refused, or its queue is full): connecting
    // never waits.
    bool connectTo(const QString &path);

    // False when the peer hung up or the deadline passed before every byte was sent.
    bool send(QByteArrayView bytes, QDeadlineTimer deadline);

    // Says whether the bytes received so far make a whole answer.
    using Complete = std::function<bool(QByteArrayView received)>;
    // Appends to `received` until `complete` holds; false when the peer hung up, `received` would grow
    // beyond `maxBytes`, or the deadline passed first.
    bool receive(QByteArray *received, const Complete &complete, qsizetype maxBytes, QDeadlineTimer deadline);

    // Whether the peer has closed the connection, waiting for that until the deadline; bytes that
    // are still to be read count as open.
    bool hasHungUp(QDeadlineTimer deadline);

    void close();

private:
    int m_fd = -1;
};
