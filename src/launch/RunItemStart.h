// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "launch/Launcher.h"

class RunItem;

// Starts the item's file with its arguments and working directory (a URL opens with the desktop's
// default application); converts to false when nothing was started. What the start found at the path
// counts as the item's look at its file for this round. Every failure, also one that only shows after
// the start, is reported under the item's name to LaunchMonitor, once.
LaunchResult startRunItem(RunItem &item);
