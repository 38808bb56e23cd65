// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// The accepted end of a Unix socket connection, driven by the event loop: reads what has arrived,
// writes without ever blocking (what the socket cannot take yet waits in a buffer), and tells when the
// peer hangs up. Small on purpose: it is all the single-instance channel needs, without Qt's network
// library and everything that comes with it.
class LocalSocketPeer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocalSocketPeer)

public:
    // Takes over `descriptor` (a connected, non-blocking socket).
    explicit LocalSocketPeer(int descriptor, QObject *parent = nullptr);
    ~LocalSocketPeer() override; // aborts

    bool isOpen() const { return m_fd >= 0; }

    // What has arrived, at most `maxBytes`.
    QByteArray read(qsizetype maxBytes);
    // Queues the bytes; false when the connection is closed or broken.
    bool write(QByteArrayView bytes);
    // Closes once everything written has gone out.
    void closeWhenWritten();
    // Closes at once; unwritten bytes are dropped.
    void abort();

signals:
    void readyRead();
    // The connection has ended: the peer hung up, it broke, or it was closed or aborted here.
    void disconnected();

private:
    void flush();
    void finish();

    int m_fd = -1;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QByteArray m_pending;
    bool m_closing = false;
};
