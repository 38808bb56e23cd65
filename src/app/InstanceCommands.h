// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "instance/InstanceCommand.h"

#include <QObject>
#include <functional>

class SingleApplication;

// Carries out, in the running instance, what later starts of the program ask for (--show, --toggle,
// --quit, --export, --import).
class InstanceCommands : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstanceCommands)

public:
    // What the commands act on; the controller supplies its own roads, so that a summoned window
    // behaves exactly like one shown from the tray.
    struct Window
    {
        std::function<void()> bringToFront;
        std::function<bool()> isShownAndActive;
        std::function<void()> hide;
        std::function<void()> quit;
    };

    // Where the catalogue's JSON export and import plug in. Each gets an absolute file path and returns
    // an empty text when it is done, otherwise the reason for the user. A missing one is reported as
    // not available, never as done.
    struct CatalogueTransfer
    {
        std::function<QString(const QString &path)> exportCatalogue;
        std::function<QString(const QString &path)> importCatalogue;
    };

    // Answers every message that `application` receives (application may be null in tests).
    InstanceCommands(SingleApplication *application, Window window, QObject *parent = nullptr);

    void setCatalogueTransfer(CatalogueTransfer transfer);

    // Carries out one command. Show, Toggle and Quit always succeed; Quit only starts the quit (it
    // runs from the event loop, after the sender has its acknowledgement).
    InstanceReply carryOut(const InstanceCommand &command);
    // The same for the text of a received message; the reply text for commands that expect one, a
    // null text otherwise.
    QString answer(const QString &message);
    // What the user is told when an --export or --import is done, wherever it was done.
    static InstanceReply transferDone(const InstanceCommand &command);

private:
    SingleApplication *m_application;
    Window m_window;
    CatalogueTransfer m_transfer;
};
