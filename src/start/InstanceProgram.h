// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where the instance program (the tray program with its window) is installed beside the start
// program that the user runs: PEXO_INSTANCE_PROGRAM, relative to the start program's folder, is the
// same in the build tree and in an installation (bin/pexo and libexec/pexo/pexo).
namespace InstanceProgram {

// The instance program beside this process's program file, canonical when it exists.
QString path();

} // namespace InstanceProgram
