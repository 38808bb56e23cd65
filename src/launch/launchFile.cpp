// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/launchFile.h"

#include "launch/Launcher.h"

bool launchFile(const QString &file, const QString &parameters, const QString &directory, bool show,
                bool wait, const QString &verb)
{
    Q_UNUSED(show) // a started program chooses its own window state here
    if (!verb.isEmpty() && verb != QLatin1String("open"))
        return false;
    LaunchRequest request;
    request.file = file;
    request.parameters = parameters;
    request.directory = directory;
    request.wait = wait;
    return bool(launch(request));
}
