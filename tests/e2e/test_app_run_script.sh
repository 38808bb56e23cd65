#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's way to start Pexo on a desktop (scripts/run-pexo, what `make run` calls): with a
# display it starts the program in the current folder, which then holds the catalogue.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/app_lib.sh"
e2e_begin

mkdir desk
# The Makefile runs its recipes on the offscreen platform; the script must undo that on a desktop.
e2e_spawn pexo --cwd desk env QT_QPA_PLATFORM=offscreen "$E2E_SOURCE_DIR/scripts/run-pexo"
e2e_wait_window Pexo 30 >/dev/null || e2e_fail "run-pexo showed no Pexo window"
e2e_wait_tray_icon pexo 30 >/dev/null || e2e_fail "no tray icon of the program that run-pexo started"
[[ -f desk/Pexo.sqlite ]] || e2e_fail "the catalogue is not in the current folder: $(ls -A desk)"
e2e_screenshot final >/dev/null
e2e_assert_eq 0 "$(app_quit pexo)" "exit code after a right click on the tray icon"
[[ -f desk/config.ini ]] || e2e_fail "the settings are not in the current folder"
e2e_pass
