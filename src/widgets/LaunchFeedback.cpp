// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/LaunchFeedback.h"

#include "launch/LaunchMonitor.h"
#include "store/RunItem.h"

#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QSystemTrayIcon>

namespace {

// The tray balloon time is passed to showMessage, which treats it only as a hint to the system.
constexpr int TrayMessageMilliseconds = 10000;

} // namespace

// With the window as parent, the feedback object is destroyed together with the window.
LaunchFeedback::LaunchFeedback(QMainWindow *window, QSystemTrayIcon *trayIcon)
    : QObject(window), m_window(window), m_trayIcon(trayIcon)
{
    // The single-shot timer is restarted by each message, so the newest message gets the full
    // StatusMilliseconds before the label empties.
    m_clear.setSingleShot(true);
    m_clear.setInterval(StatusMilliseconds);
    connect(&m_clear, &QTimer::timeout, this, [this]() {
        // The label is held by a QPointer and may already be gone when the timer fires.
        if (m_label)
            m_label->clear();
    });
    // Without a monitor instance no failures arrive, though tell can still be called directly.
    if (LaunchMonitor *monitor = LaunchMonitor::instance())
        connect(monitor, &LaunchMonitor::failed, this, &LaunchFeedback::tell);
    // Without a window there is no label. tell then reaches the user only through the tray, and
    // showInStatusBar does nothing.
    if (window) {
        window->installEventFilter(this);
        // Made now, while the status bar shows no message: a widget added during one stays hidden.
        m_label = new QLabel(window->statusBar());
        m_label->setObjectName(QStringLiteral("launchFeedback"));
        m_label->setTextFormat(Qt::PlainText);
        // A stretch of 1 lets the label take the status bar's free width.
        window->statusBar()->addWidget(m_label, 1);
    }
}

LaunchFeedback::~LaunchFeedback() = default;

QString LaunchFeedback::message(const QString &name, Launch::Failure failure, int code)
{
    // An empty name becomes a generic subject, so every sentence still reads whole.
    const QString item = name.isEmpty() ? tr("The item") : name;
    switch (failure) {
    case Launch::Failure::None:
        // None gives an empty text, which tell takes to mean there is nothing to report.
        return {};
    case Launch::Failure::NothingToStart:
        return tr("“%1” could not be started: it names no file or folder.").arg(item);
    case Launch::Failure::FileMissing:
        return tr("“%1” could not be started: its file or folder no longer exists.").arg(item);
    case Launch::Failure::WorkingFolderMissing:
        return tr("“%1” could not be started: its working folder does not exist.").arg(item);
    case Launch::Failure::PermissionDenied:
        return tr("“%1” could not be started: you do not have permission to open it.").arg(item);
    case Launch::Failure::NotRunnable:
        return tr("“%1” could not be started: the system cannot run this file as a program.").arg(item);
    case Launch::Failure::PartMissing:
        return tr("“%1” could not be started: a program it needs (such as its interpreter) is missing.")
            .arg(item);
    case Launch::Failure::EndedAtOnce:
        if (code < 0)
            return tr("“%1” crashed right after it started (signal %2).").arg(item).arg(-code);
        return tr("“%1” ended with an error right after it started (exit status %2).").arg(item).arg(code);
    case Launch::Failure::NoApplication:
        return tr("“%1” could not be opened: no application is set up to open this kind of file.").arg(item);
    case Launch::Failure::OpenerFailed:
        return tr("“%1” could not be opened: the application that opens it reported an error.").arg(item);
    case Launch::Failure::NoTerminal:
        return tr("“%1” was started without a window: it needs a terminal, and no terminal emulator was "
                  "found.")
            .arg(item);
    case Launch::Failure::AddedWithoutTerminal:
        // Said when it is dropped, before the catalogue has taken it: true whether it is kept or not.
        return tr("“%1” needs a terminal, and no terminal emulator was found: it will start as a plain "
                  "program, without a window.")
            .arg(item);
    case Launch::Failure::SystemError:
        return tr("“%1” could not be started: the system refused to start it (%2).")
            .arg(item, qt_error_string(code));
    }
    // Values outside the listed cases give an empty text and are therefore not reported.
    return {};
}

QString LaunchFeedback::statusMessage() const
{
    return m_label ? m_label->text() : QString();
}

void LaunchFeedback::tell(const QString &name, Launch::Failure failure, int code)
{
    const QString text = message(name, failure, code);
    if (text.isEmpty())
        return;
    // The window counts as in view only when it is both visible and active.
    const bool windowInView = m_window && m_window->isVisible() && m_window->isActiveWindow();
    const bool trayTells = m_trayIcon && m_trayIcon->isVisible() &&
                           QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages();
    // The status bar is used whenever the window is in view or the tray cannot show a message.
    if (windowInView || !trayTells) {
        showInStatusBar(text);
        return;
    }
    m_trayIcon->showMessage(tr("Pexo"), text, QSystemTrayIcon::Warning, TrayMessageMilliseconds);
}

void LaunchFeedback::showInStatusBar(const QString &text)
{
    if (!m_window || !m_label)
        return;
    m_label->setText(text);
    // Over the hovered item's name at once; the label below stays once the pointer moves on. Both go
    // after the same time, so that an old failure does not read like a new one.
    m_window->statusBar()->showMessage(text, StatusMilliseconds);
    m_clear.start();
}

// On each Show of the window the files of all items are checked again.
bool LaunchFeedback::eventFilter(QObject *watched, QEvent *event)
{
    // The event type first: while the window is being destroyed it is no longer a QMainWindow.
    if (event->type() == QEvent::Show && watched == m_window)
        RunItem::recheckFiles();
    // The event is never consumed; it always goes on to the window.
    return QObject::eventFilter(watched, event);
}
