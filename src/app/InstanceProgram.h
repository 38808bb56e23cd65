#pragma once

#include <QString>

// Where the instance program (the tray program with its window) is installed beside the start
// program that the user runs: PEXO_INSTANCE_PROGRAM, relative to the start program's folder, is the
// same in the build tree and in an installation (bin/pexo and libexec/pexo/pexo).
namespace InstanceProgram {

// The instance program beside `startProgram` (a program file's path), canonical when it exists.
QString besideStartProgram(const QString &startProgram);

// The instance program beside this process's program file.
QString path();

} // namespace InstanceProgram
