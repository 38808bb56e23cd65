// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/runInstanceProgram.h"

#include "app/Application.h"
#include "app/CatalogueFileCommand.h"
#include "app/SingleApplication.h"
#include "app/StartRefusalBox.h"
#include "start/InstanceStart.h"
#include "system/currentExecutable.h"

#include <QMessageBox>
#include <QSystemTrayIcon>
#include <memory>
#include <optional>

int runInstanceProgram(int argc, char **argv, const std::function<void(Application &)> &started)
{
    // Settled before any application object exists: a start that hands over to a running Pexo, or
    // only prints, ends here.
    const std::unique_ptr<InstanceStart> start =
        InstanceStart::begin(argc, argv, currentExecutablePath(), InstanceStart::Mode::Decide);
    start->printOutput();
    if (start->outcome() != InstanceStart::Outcome::RunInstance) {
        StartRefusalBox::showIfNeeded(argc, argv, *start);
        return start->exitCode();
    }
    // Given up only after everything below is gone: a start waiting for the names must find the
    // catalogue closed.
    const std::unique_ptr<InstanceClaim> claim = start->takeClaim();
    // An --export or --import with no Pexo on this catalogue is done here, without a window; the
    // names stay taken meanwhile, so that no start opens the catalogue under it.
    if (const std::optional<InstanceCommand> command = start->pendingCommand())
        return CatalogueFileCommand::run(argc, argv, *command);

    // The Qt application object keeps a reference to the argument count for its whole life, which
    // ends before this function's.
    SingleApplication app(argc, argv, claim->socketPaths());

    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        QMessageBox::critical(nullptr, QObject::tr("Systray"),
                              QObject::tr("I couldn't detect any system tray on this system."),
                              QMessageBox::Ok, QMessageBox::NoButton);
        return 1;
    }

    QApplication::setQuitOnLastWindowClosed(false);

    int exitCode = 0;
    {
        Application controller(app);
        if (started)
            started(controller);
        exitCode = app.exec();
    }
    return exitCode;
}
