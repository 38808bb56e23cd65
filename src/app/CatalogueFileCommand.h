// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "instance/InstanceCommand.h"

// An --export or --import given while no Pexo holds the catalogue of the working folder: done right
// here, on that catalogue, without a window, a tray icon or a connection to the display, so that it
// also works over ssh or from a script. The caller owns the catalogue's names meanwhile, so that no
// start opens the catalogue under it.
namespace CatalogueFileCommand {

// Creates a QCoreApplication (the database driver is a plugin), does the job, prints the outcome the
// way a running Pexo's answer is printed, and returns the exit code: 0 when done, 1 otherwise.
int run(int &argc, char **argv, const InstanceCommand &command);

} // namespace CatalogueFileCommand
