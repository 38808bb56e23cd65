// SPDX-License-Identifier: GPL-3.0-or-later
#include "start/StartProgram.h"

#include "start/InstanceProgram.h"
#include "start/InstanceStart.h"
#include "system/replaceProcess.h"

#include <QFile>
#include <cstdio>

namespace StartProgram {

int run(int argc, char **argv)
{
    const QString instanceProgram = InstanceProgram::path();
    std::unique_ptr<InstanceStart> start =
        InstanceStart::begin(argc, argv, instanceProgram, InstanceStart::Mode::HandOverOnly);
    const InstanceStart::Outcome outcome = start->outcome();
    // A plain start that a running Pexo did not answer goes on as well: the instance program tries
    // once more and tells the refusal in a message box, which needs the GUI.
    const bool leftToInstanceProgram =
        outcome == InstanceStart::Outcome::LeftToInstanceProgram ||
        (outcome != InstanceStart::Outcome::Finished && start->refusalNeedsMessageBox());
    if (!leftToInstanceProgram) {
        start->printOutput();
        return start->exitCode();
    }
    start.reset();

    QString error;
    replaceProcess(instanceProgram, argv, &error);
    std::fprintf(stderr, "pexo: cannot start %s: %s\n", QFile::encodeName(instanceProgram).constData(),
                 error.toLocal8Bit().constData());
    return 1;
}

} // namespace StartProgram
