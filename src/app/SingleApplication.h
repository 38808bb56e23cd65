#pragma once

#include <QApplication>
#include <QPointer>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// A QApplication that lets only one process run per executable file, user and login session. The first
// process to ask isRunning() owns the identity and listens for messages; a later start finds it taken,
// sends its message to the owner and is expected to end.
class SingleApplication : public QApplication
{
    Q_OBJECT

public:
    SingleApplication(int &argc, char **argv);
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

public slots:
    // Shows the activation window in its normal state, even when hidden, and brings it to the front.
    void activateWindow();

signals:
    void messageReceived(const QString &message);

private:
    void startListening();
    void acceptConnections();

    QString m_lockPath;
    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    bool m_owner = false;
    QPointer<QWidget> m_activationWindow;
};
