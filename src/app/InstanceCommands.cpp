// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstanceCommands.h"

#include "app/SingleApplication.h"
#include "instance/ActivationToken.h"
#include "start/InstanceStart.h"

#include <QTimer>

InstanceCommands::InstanceCommands(SingleApplication *application, Window window, QObject *parent)
    : QObject(parent), m_application(application), m_window(std::move(window))
{
    // Every message the application receives runs through answer() and so carryOut; with a null
    // application (tests) commands arrive only through direct calls.
    if (m_application)
        m_application->setMessageAnswer([this](const QString &message) { return answer(message); });
}

void InstanceCommands::setCatalogueTransfer(CatalogueTransfer transfer)
{
    m_transfer = std::move(transfer);
}

QString InstanceCommands::answer(const QString &message)
{
    const std::optional<InstanceCommand> command = InstanceCommand::decode(message);
    // An undecodable message always gets a failure reply, even when the sender would not have
    // expected one.
    if (!command)
        return InstanceReply{false, tr("The running Pexo did not understand the request.")}.encode();
    const InstanceReply reply = carryOut(*command);
    // A null text tells SingleApplication to send nothing after the acknowledgement.
    return command->expectsReply() ? reply.encode() : QString();
}

InstanceReply InstanceCommands::transferDone(const InstanceCommand &command)
{
    return {true, command.kind == InstanceCommand::Kind::Export
                      ? tr("Exported the catalogue to %1.").arg(command.path)
                      : tr("Imported %1.").arg(command.path)};
}

InstanceReply InstanceCommands::carryOut(const InstanceCommand &command)
{
    switch (command.kind) {
    case InstanceCommand::Kind::Toggle:
        // A missing isShownAndActive callback counts as not shown, so Toggle then falls through
        // and shows like Show.
        if (m_window.isShownAndActive && m_window.isShownAndActive()) {
            if (m_window.hide)
                m_window.hide();
            return {true, QString()};
        }
        Q_FALLTHROUGH();
    case InstanceCommand::Kind::Show: {
        // The sender's token lets the window take the focus where the compositor asks for one.
        const ActivationToken::Scope token(command.activationToken);
        logStartMoment("received");
        if (m_window.bringToFront)
            m_window.bringToFront();
        logStartMoment("shown");
        return {true, QString()};
    }
    case InstanceCommand::Kind::Quit:
        // Nothing is taken any more from now on: a start that comes in meanwhile waits for this
        // process to end and then starts afresh, instead of being answered by a program that goes.
        if (m_application)
            m_application->closeChannels();
        if (m_window.quit)
            QTimer::singleShot(0, this, m_window.quit);
        return {true, QString()};
    case InstanceCommand::Kind::Export:
    case InstanceCommand::Kind::Import: {
        const bool isExport = command.kind == InstanceCommand::Kind::Export;
        // A reference to the member, not a copy; an unset one is reported as unavailable below.
        const std::function<QString(const QString &)> &transfer =
            isExport ? m_transfer.exportCatalogue : m_transfer.importCatalogue;
        if (!transfer) {
            return {false, isExport ? tr("This Pexo cannot export its catalogue.")
                                    : tr("This Pexo cannot import a catalogue.")};
        }
        // An empty text means done; any other text is the failure reason passed to the sender as
        // it is.
        const QString failure = transfer(command.path);
        if (!failure.isEmpty())
            return {false, failure};
        return transferDone(command);
    }
    }
    // Reached only for a kind value outside the enumeration: a failure with an empty text.
    return {false, QString()};
}
