// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/RunItemStart.h"

#include "launch/LaunchMonitor.h"
#include "store/RunItem.h"

LaunchResult startRunItem(RunItem &item)
{
    // The file is tested on the text as stored, so a path that still holds unexpanded variables is
    // never started.
    LaunchRequest request;
    request.file = item.filePath();
    request.parameters = item.arguments();
    request.directory = item.workingDirectory();
    request.name = item.name();
    const LaunchResult result = launch(request);
    if (!item.filePath().isEmpty())
        item.noteFileChecked(result.failure == Launch::Failure::FileMissing);
    if (!result)
        LaunchMonitor::report(item.name(), result.failure, result.code);
    else if (item.needsTerminal())
        LaunchMonitor::report(item.name(), Launch::Failure::NoTerminal);
    return result;
}
