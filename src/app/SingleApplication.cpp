// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleApplication.h"

#include "instance/InstanceMessageFrame.h"
#include "instance/LocalSocketListener.h"
#include "instance/LocalSocketPeer.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcSingleInstance)

namespace {

// A peer that does not finish its frame in this time is dropped, so that it cannot hold a connection.
constexpr int kConnectionTimeoutMs = 5000;

} // namespace

// Reads one message frame from a connected peer, acknowledges it, answers it when the program has an
// answer, and closes. Anything else the peer does (silence, a frame that is too long or not UTF-8,
// hanging up) ends the connection without a message; nothing it sends can block the event loop.
class InstanceMessageReader : public QObject
{
public:
    // The reader lives under the listener, so that closing the listener ends every open connection.
    InstanceMessageReader(LocalSocketPeer *peer, LocalSocketListener *listener,
                          SingleApplication *application)
        : QObject(listener), m_peer(peer), m_application(application)
    {
        peer->setParent(this);
        connect(peer, &LocalSocketPeer::readyRead, this, &InstanceMessageReader::readAvailable);
        connect(peer, &LocalSocketPeer::disconnected, this, &QObject::deleteLater);

        m_timeout.setSingleShot(true);
        connect(&m_timeout, &QTimer::timeout, this, &InstanceMessageReader::drop);
        m_timeout.start(kConnectionTimeoutMs);

        readAvailable(); // bytes may have arrived before the connections above existed
    }

private:
    void readAvailable()
    {
        if (m_done)
            return;
        // Never more than one frame is kept, whatever the peer sends.
        const qsizetype wanted = InstanceMessageFrame::headerSize +
                                 qsizetype(InstanceMessageFrame::maxMessageBytes) - m_buffer.size();
        m_buffer += m_peer->read(wanted);

        const InstanceMessageFrame::Decoded frame = InstanceMessageFrame::decode(m_buffer);
        switch (frame.status) {
        case InstanceMessageFrame::Status::Incomplete:
            return;
        case InstanceMessageFrame::Status::TooLong:
            qCWarning(lcSingleInstance) << "Refused a message of" << frame.length << "bytes";
            drop();
            return;
        case InstanceMessageFrame::Status::NotUtf8:
            qCWarning(lcSingleInstance) << "Refused a message that is not UTF-8";
            drop();
            return;
        case InstanceMessageFrame::Status::Complete:
            break;
        }

        // The timeout keeps running: a peer that never lets the connection close is still dropped.
        m_done = true;
        // The acknowledgement leaves before any receiver of the message runs, however long that takes.
        m_peer->write(QByteArrayView(&InstanceMessageFrame::ack, 1));
        // A receiver may close the channels, which ends this reader (later, not under our feet).
        const QPointer<InstanceMessageReader> self(this);
        const QString answer = m_application->receive(frame.message);
        if (!self || !m_peer->isOpen())
            return;
        if (!answer.isNull()) {
            if (const std::optional<QByteArray> reply = InstanceMessageFrame::encode(answer))
                m_peer->write(*reply);
        }
        m_peer->closeWhenWritten();
    }

    void drop()
    {
        m_done = true;
        m_peer->abort();
        deleteLater();
    }

    LocalSocketPeer *m_peer;
    SingleApplication *m_application;
    QByteArray m_buffer;
    QTimer m_timeout;
    bool m_done = false;
};

SingleApplication::SingleApplication(int &argc, char **argv, const QStringList &ownedSocketPaths)
    : QApplication(argc, argv)
{
    listen(ownedSocketPaths);
}

SingleApplication::~SingleApplication()
{
    // The sockets go before the names are given up (InstanceClaim, which outlives this object), so
    // that a new owner never finds our socket still listening.
    closeChannels();
}

void SingleApplication::listen(const QStringList &socketPaths)
{
    for (const QString &path : socketPaths) {
        auto *listener = new LocalSocketListener(this);
        if (!listener->listen(path)) {
            qCWarning(lcSingleInstance) << "Cannot listen on" << path << listener->errorString();
            delete listener;
            continue;
        }
        connect(listener, &LocalSocketListener::connectionAccepted, listener,
                [this, listener](LocalSocketPeer *peer) { new InstanceMessageReader(peer, listener, this); });
        m_listeners.append(listener);
    }
}

void SingleApplication::closeChannels()
{
    const QList<LocalSocketListener *> listeners = std::exchange(m_listeners, {});
    for (LocalSocketListener *listener : listeners) {
        listener->close();
        // Its readers may be on the call stack (a message that quits): they go later.
        listener->deleteLater();
    }
}

QString SingleApplication::receive(const QString &message)
{
    return m_answer ? m_answer(message) : QString();
}

void SingleApplication::setMessageAnswer(MessageAnswer answer)
{
    m_answer = std::move(answer);
}

// Compiled here rather than with the other generated code, so that the sanitizer exception of this
// unit (see src/CMakeLists.txt) covers its signals too.
#include "moc_SingleApplication.cpp"
