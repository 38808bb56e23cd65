// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The canonical path of the running program file, read from the kernel (no Qt application object is
// needed). A file replaced on disk while it runs keeps the name it was started under.
QString currentExecutablePath();
