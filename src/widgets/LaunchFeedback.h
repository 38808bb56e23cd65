// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "launch/LaunchFailure.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QLabel;
class QMainWindow;
class QSystemTrayIcon;

// Tells the user, once and in plain words, about every start that failed (LaunchMonitor hears of them,
// also of those that only show after the start), near where they are looking: in the main window's
// status bar while the window is the active one, otherwise as a message from the tray icon (the
// status bar again where the tray shows no messages). It also starts a new round of file checks
// whenever the window is shown, so that items whose files went missing meanwhile are drawn dimmed.
class LaunchFeedback : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LaunchFeedback)

public:
    // How long a message stays in the status bar.
    static constexpr int StatusMilliseconds = 15000;

    // Becomes a child of the window.
    LaunchFeedback(QMainWindow *window, QSystemTrayIcon *trayIcon);
    ~LaunchFeedback() override;

    // The sentence that tells about one failure of the item `name`.
    static QString message(const QString &name, Launch::Failure failure, int code);

    // The message in the status bar, empty when there is none.
    QString statusMessage() const;

public slots:
    void tell(const QString &name, Launch::Failure failure, int code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showInStatusBar(const QString &text);

    QPointer<QMainWindow> m_window;
    QPointer<QSystemTrayIcon> m_trayIcon;
    // Stays while hovered icons show their names in the status bar in between.
    QPointer<QLabel> m_label;
    QTimer m_clear;
};
