// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CatalogueFileCommand.h"

#include "app/InstanceCommands.h"
#include "store/CatalogueTransfer.h"

#include <QCoreApplication>
#include <cstdio>

int CatalogueFileCommand::run(int &argc, char **argv, const InstanceCommand &command)
{
    // The object lives only for this call; it gives translate() its translations and lets the
    // store load its database driver plugin.
    QCoreApplication application(argc, argv);
    QString error;
    int categoryCount = 0;
    bool done = false;
    switch (command.kind) {
    case InstanceCommand::Kind::Export:
        done = CatalogueTransfer::exportCurrentCatalogue(command.path, &categoryCount, &error);
        break;
    case InstanceCommand::Kind::Import:
        done = CatalogueTransfer::importIntoCurrentCatalogue(command.path, &categoryCount, &error);
        break;
    // Show, Toggle and Quit are not file jobs, so they fail here with exit code 1.
    default:
        error = QCoreApplication::translate("CatalogueFileCommand", "nothing to export or import");
        break;
    }
    // A success goes through transferDone, so the text matches what a running Pexo would answer.
    const InstanceReply reply = done ? InstanceCommands::transferDone(command) : InstanceReply{false, error};
    const QByteArray line =
        (reply.done ? reply.text : QStringLiteral("pexo: ") + reply.text).toLocal8Bit() + '\n';
    std::fputs(line.constData(), reply.done ? stdout : stderr);
    std::fflush(reply.done ? stdout : stderr);
    return reply.done ? 0 : 1;
}
