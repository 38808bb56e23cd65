// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class LocalSocketListener;
class OwnerLock;

// A QApplication that lets only one process run per executable file, user and login session. The first
// process to ask isRunning() owns the identity and listens for messages; a later start finds it taken,
// sends its message to the owner and is expected to end.
//
// A process that has settled the question before it built its application object (InstanceStart)
// hands over the sockets of the names it owns instead; it listens on them from the start.
class SingleApplication : public QApplication
{
    Q_OBJECT

public:
    SingleApplication(int &argc, char **argv);
    SingleApplication(int &argc, char **argv, const QStringList &ownedSocketPaths);
    ~SingleApplication() override;
    Q_DISABLE_COPY_MOVE(SingleApplication)

    // True only when another process owns the identity. When false, this process owns it from now on
    // and accepts messages from later starts.
    bool isRunning();

    // Sends the message to the process that owns the identity and waits up to timeoutMs for its
    // acknowledgement. False when this process is the owner, or nothing acknowledged in time.
    bool sendMessage(const QString &message, int timeoutMs);

    void setActivationWindow(QWidget *window, bool activateOnMessage = true);
    QWidget *activationWindow() const;

    // Answers a received message: text that is not null goes back to the sender after the
    // acknowledgement, before the connection closes.
    using MessageAnswer = std::function<QString(const QString &message)>;
    void setMessageAnswer(MessageAnswer answer);

    // Stops taking messages: the sockets go, and connections not yet acknowledged are dropped. A later
    // start then waits for this process to end and starts afresh. Done first when the program quits.
    void closeChannels();
    bool isListening() const;

public slots:
    // Shows the activation window in its normal state, even when hidden, and brings it to the front.
    void activateWindow();

signals:
    void messageReceived(const QString &message);

private:
    friend class InstanceMessageReader;

    void listen(const QStringList &socketPaths);
    QString receive(const QString &message);

    QString m_lockPath;
    QString m_socketPath;
    std::unique_ptr<OwnerLock> m_lock;
    QList<LocalSocketListener *> m_listeners;
    bool m_owner = false;
    QPointer<QWidget> m_activationWindow;
    MessageAnswer m_answer;
};
