// SPDX-License-Identifier: GPL-3.0-or-later
#include "start/StartProgram.h"

int main(int argc, char **argv)
{
    // Everything happens in StartProgram::run, including handing over or running the instance
    // program.
    return StartProgram::run(argc, argv);
}
