// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class LocalSocketPeer;
class QSocketNotifier;

// Listens on a Unix socket file for connections of the same user. Unlike QLocalServer, which closes
// its socket for good when accept() fails, it keeps listening when the process runs out of file
// descriptors: the excess connection is dropped, and later ones are accepted again as soon as
// descriptors are free. It also holds at most maxConnections() connections at a time; a new one
// beyond that ends the oldest, so that a flood of idle peers cannot starve the others.
class LocalSocketListener : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocalSocketListener)

public:
    explicit LocalSocketListener(QObject *parent = nullptr);
    ~LocalSocketListener() override; // closes

    // Replaces a socket file left at `path` (the caller owns the name) and listens there; only the
    // owner may connect (mode 0600). False with errorString() when that is impossible.
    bool listen(const QString &path);
    // Stops listening, removes the socket file and aborts every connection still open.
    void close();
    bool isListening() const { return m_fd >= 0; }
    QString errorString() const { return m_error; }

    void setMaxConnections(int count) { m_maxConnections = qMax(1, count); }
    int maxConnections() const { return m_maxConnections; }
    // Connections dropped since listen() because descriptors ran out.
    int droppedConnections() const { return m_dropped; }

signals:
    // A new connection, owned by the listener until a receiver takes it (setParent).
    void connectionAccepted(LocalSocketPeer *peer);

private:
    void acceptPending();
    void accept(int fd);
    bool dropOnePending();
    void pause();

    QString m_path;
    QString m_error;
    int m_fd = -1;
    quint64 m_fileDevice = 0; // the socket file we made, so that we never remove another's
    quint64 m_fileInode = 0;
    int m_spare = -1; // a descriptor kept in reserve, given up to accept and drop one connection
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_resume;
    QList<QPointer<LocalSocketPeer>> m_connections;
    int m_maxConnections = 32;
    int m_dropped = 0;
    bool m_starved = false;
};
