#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Without a system tray the program says so in a "Systray" message box and ends with exit code 1
# once it is closed, without creating a catalogue or settings.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/app_lib.sh"
e2e_begin --no-tray

e2e_spawn pexo "$PEXO_BIN"
box=$(e2e_wait_window Systray 30) || e2e_fail "no Systray message box"
# Painted once its text and icon show: more than a few colours in its rectangle.
app_wait_colours final "$(app_rect "$box")" 'colours > 8' >/dev/null || e2e_fail "the message box was never painted"
e2e_running pexo || e2e_fail "the program ended before the message box was closed"
e2e_assert_eq "" "$(e2e_windows Pexo)" "main windows shown"

xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
xdotool key --clearmodifiers Return
status=$(e2e_wait_exit pexo 15) || e2e_fail "Enter on the message box did not end the program"
e2e_assert_eq 1 "$status" "exit code without a system tray"
e2e_assert_eq "" "$(ls -A)" "files left in the working folder"
e2e_pass
