// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/runInstanceProgram.h"

int main(int argc, char **argv)
{
    // The instance program's whole life and its exit code come from runInstanceProgram.
    return runInstanceProgram(argc, argv);
}
