// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program the user starts (`pexo`). It links Qt Core only, so that a start that hands its command
// to the running Pexo (a summon by a key binding, --toggle, --quit) is done before any GUI library is
// loaded. It answers --help and --version itself, hands every other command to the running instance,
// and when there is none (or a refusal is to be shown in a message box) it becomes the instance
// program in the same process, which then decides in full.
namespace StartProgram {

int run(int argc, char **argv);

} // namespace StartProgram
