// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class Application;

// The instance program from its start to its end; returns the process exit code. Each piece is made
// after and goes before what it depends on: the start is decided before any Qt application object
// exists (a start that hands over to a running Pexo ends there), the single-instance names this
// process then owns are given up last, the Qt application object comes next, and the controller
// (Application) lives inside it and goes first, closing the catalogue before the names go.
// `started` sees the controller once it exists, before the event loop runs (the end-to-end test of
// the controller drives the real program from there).
int runInstanceProgram(int argc, char **argv, const std::function<void(Application &)> &started = {});
