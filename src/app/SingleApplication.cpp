#include "app/SingleApplication.h"

#include "app/InstanceMessageFrame.h"
#include "shell/currentUser.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWidget>

Q_LOGGING_CATEGORY(lcSingleInstance, "pexo.app.singleinstance")

namespace {

// A peer that does not finish its frame in this time is dropped, so that it cannot hold a connection.
constexpr int kConnectionTimeoutMs = 5000;
constexpr int kConnectRetryMs = 50;

QString identityKey()
{
    const QString executable = QCoreApplication::applicationFilePath();
    const QString canonical = QFileInfo(executable).canonicalFilePath();
    QByteArray identity = (canonical.isEmpty() ? executable : canonical).toUtf8();
    identity += '\0';
    identity += QByteArray::number(currentUserId());
    identity += '\0';
    identity += currentSessionId();
    const QByteArray hash = QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("pexo-") + QString::fromLatin1(hash);
}

// Reads one message frame from a connected peer, acknowledges it and closes. Anything else the peer
// does (silence, a frame that is too long or not UTF-8, hanging up) ends the connection without a
// message; nothing it sends can block the event loop.
class MessageReader : public QObject
{
public:
    // The reader lives under the server, so that closing the server ends every open connection.
    MessageReader(QLocalSocket *socket, QLocalServer *server, SingleApplication *application)
        : QObject(server), m_socket(socket), m_application(application)
    {
        socket->setParent(this);
        connect(socket, &QLocalSocket::readyRead, this, &MessageReader::readAvailable);
        connect(socket, &QLocalSocket::disconnected, this, &QObject::deleteLater);
        connect(socket, &QLocalSocket::errorOccurred, this, &QObject::deleteLater);

        m_timeout.setSingleShot(true);
        connect(&m_timeout, &QTimer::timeout, this, &MessageReader::drop);
        m_timeout.start(kConnectionTimeoutMs);

        readAvailable(); // bytes may have arrived before the connections above existed
    }

private:
    void readAvailable()
    {
        if (m_done)
            return;
        // Never more than one frame is kept, whatever the peer sends.
        const qint64 wanted = InstanceMessageFrame::headerSize +
                              qint64(InstanceMessageFrame::maxMessageBytes) - m_buffer.size();
        m_buffer += m_socket->read(wanted);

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
        m_socket->write(&InstanceMessageFrame::ack, 1);
        m_socket->flush();
        m_socket->disconnectFromServer();
        emit m_application->messageReceived(frame.message);
    }

    void drop()
    {
        m_done = true;
        m_socket->abort();
        deleteLater();
    }

    QLocalSocket *m_socket;
    SingleApplication *m_application;
    QByteArray m_buffer;
    QTimer m_timeout;
    bool m_done = false;
};

} // namespace

SingleApplication::SingleApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // The runtime location is a private folder of the user (XDG_RUNTIME_DIR, or a 0700 folder that Qt
    // makes in the temp folder); Qt leaves it empty when that folder belongs to someone else.
    const QString runtimeDir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtimeDir.isEmpty()) {
        qCWarning(lcSingleInstance) << "No private runtime folder; running without single-instance check";
        return;
    }
    const QString base = QDir(runtimeDir).absoluteFilePath(identityKey());
    m_lockPath = base + QStringLiteral(".lock");
    m_socketPath = base + QStringLiteral(".socket");
}

SingleApplication::~SingleApplication()
{
    // The socket goes before the lock, so that a new owner never finds our socket still listening.
    delete m_server;
    m_lock.reset();
}

bool SingleApplication::isRunning()
{
    if (m_owner || m_lockPath.isEmpty())
        return false;

    if (!m_lock) {
        m_lock = std::make_unique<QLockFile>(m_lockPath);
        // Only a lock whose process is gone is stale, however long an instance has been running.
        m_lock->setStaleLockTime(0);
    }
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError)
            return true;
        qCWarning(lcSingleInstance) << "Cannot create the lock file" << m_lockPath;
        return false;
    }

    m_owner = true;
    startListening();
    return false;
}

void SingleApplication::startListening()
{
    // We hold the lock, so a socket file left here belongs to an instance that was killed.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer;
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleApplication::acceptConnections);
    if (!m_server->listen(m_socketPath))
        qCWarning(lcSingleInstance) << "Cannot listen on" << m_socketPath << m_server->errorString();
}

void SingleApplication::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection())
        new MessageReader(socket, m_server, this);
}

bool SingleApplication::sendMessage(const QString &message, int timeoutMs)
{
    if (!isRunning())
        return false;

    const std::optional<QByteArray> frame = InstanceMessageFrame::encode(message);
    if (!frame)
        return false;

    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The owner may hold the lock a moment before its socket listens.
    for (;;) {
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        socket.abort();
        if (deadline.hasExpired())
            return false;
        const qint64 remaining = deadline.remainingTime(); // -1: no deadline
        QThread::msleep(remaining < 0 ? kConnectRetryMs : qMin<qint64>(kConnectRetryMs, remaining));
    }

    socket.write(*frame);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    char ack = 0;
    return socket.getChar(&ack) && ack == InstanceMessageFrame::ack;
}

void SingleApplication::setActivationWindow(QWidget *window, bool activateOnMessage)
{
    m_activationWindow = window;
    disconnect(this, &SingleApplication::messageReceived, this, &SingleApplication::activateWindow);
    if (activateOnMessage)
        connect(this, &SingleApplication::messageReceived, this, &SingleApplication::activateWindow);
}

QWidget *SingleApplication::activationWindow() const
{
    return m_activationWindow;
}

void SingleApplication::activateWindow()
{
    if (!m_activationWindow)
        return;
    m_activationWindow->showNormal();
    m_activationWindow->activateWindow();
    m_activationWindow->raise();
}
