// SPDX-License-Identifier: GPL-3.0-or-later
// Desktop entry bytes -> a .desktop file -> ShortcutReader (GKeyFile and g_shell_parse_argv underneath).

#include "ShortcutFileFuzzer.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    return initializeShortcutFuzzer(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return readShortcutFile("input.desktop", data, size);
}
