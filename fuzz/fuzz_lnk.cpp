// SPDX-License-Identifier: GPL-3.0-or-later
// Windows shortcut bytes -> a .lnk file -> ShortcutReader (liblnk underneath).

#include "ShortcutFileFuzzer.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    return initializeShortcutFuzzer(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return readShortcutFile("input.lnk", data, size);
}
