// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/replaceProcess.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

void replaceProcess(const QString &program, char **argv, QString *error)
{
    // What this process wrote so far must not be lost with its buffers.
    std::fflush(stdout);
    std::fflush(stderr);
    ::execv(QFile::encodeName(program).constData(), argv);
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
}
