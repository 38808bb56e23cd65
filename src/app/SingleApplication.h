// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QList>
#include <QStringList>
#include <functional>

class LocalSocketListener;

// The Qt application object of the instance program, which also takes the messages of later starts.
// Whether this process is the instance, and sending to the one that is, was settled before any
// application object existed (InstanceStart); this object gets the sockets of the names the process
// owns and listens on them from the start.
class SingleApplication : public QApplication
{
    Q_OBJECT

public:
    SingleApplication(int &argc, char **argv, const QStringList &ownedSocketPaths);
    ~SingleApplication() override;
    Q_DISABLE_COPY_MOVE(SingleApplication)

    // Answers a received message: text that is not null goes back to the sender after the
    // acknowledgement, before the connection closes.
    using MessageAnswer = std::function<QString(const QString &message)>;
    void setMessageAnswer(MessageAnswer answer);

    // Stops taking messages: the sockets go, and connections not yet acknowledged are dropped. A later
    // start then waits for this process to end and starts afresh. Done first when the program quits.
    void closeChannels();

private:
    friend class InstanceMessageReader;

    void listen(const QStringList &socketPaths);
    QString receive(const QString &message);

    QList<LocalSocketListener *> m_listeners;
    MessageAnswer m_answer;
};
