// SPDX-License-Identifier: GPL-3.0-or-later
#include "start/InstanceProgram.h"

#include "system/currentExecutable.h"

#include <QDir>
#include <QFileInfo>

#ifndef PEXO_INSTANCE_PROGRAM
#error "PEXO_INSTANCE_PROGRAM must name the instance program relative to the start program's folder"
#endif

namespace InstanceProgram {

QString path()
{
    const QString path = QDir::cleanPath(QFileInfo(currentExecutablePath()).absolutePath() +
                                         QLatin1Char('/') + QStringLiteral(PEXO_INSTANCE_PROGRAM));
    // Canonical as a running program knows itself (see currentExecutablePath): both must name the
    // same single-instance identity.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

} // namespace InstanceProgram
