#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The harness's own check: screenshots are real pictures of the screen, and scripts/run-under-X
# runs a command in a session of its own, passes on its exit code and leaves nothing running.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin

# describe FILE: "WIDTHxHEIGHT colours N" of a PNG file, after checking that it is one.
describe() {
    [[ $(file -b "$1") == "PNG image data, 1280 x 1024,"* ]] || e2e_fail "$1 is not a 1280x1024 PNG: $(file -b "$1")"
    "$(e2e_helper screenshot)" --describe "$1"
}

# An empty screen (trayer's panel only) is nearly one colour; a window adds many.
empty=$(e2e_screenshot empty) || e2e_fail "no screenshot of the empty screen"
read -r size _ empty_colours < <(describe "$empty")
e2e_assert_eq 1280x1024 "$size" "size of the screenshot"
e2e_spawn probe "$(e2e_helper tray_probe)"
e2e_wait_window Probe >/dev/null || e2e_fail "the probe's window never appeared"
colours=0
# probe_painted: a screenshot of the probe's window shows more colours than the empty screen.
# shellcheck disable=SC2317 # called by xs_wait_until
probe_painted() {
    local shot
    shot=$(e2e_screenshot probe) || e2e_fail "no screenshot of the probe"
    read -r _ _ colours < <(describe "$shot")
    ((colours > empty_colours + 10))
}
xs_wait_until "$(e2e_timeout 10)" probe_painted ||
    e2e_fail "the probe's window left no trace: $empty_colours colours without, $colours with it"

# A nested run in a session of its own: screenshot on the window's appearance, exit code passed on.
nested_shot=$E2E_ARTEFACTS/nested.png
set +e
# shellcheck disable=SC2016 # expanded by the inner shell
"$E2E_SOURCE_DIR/scripts/run-under-X" --virtual --keep --screenshot "$nested_shot" --screenshot-window Nested -- \
    bash -c 'echo "$DISPLAY $PEXO_X_SESSION" >nested.env
             "$1" --title Nested >/dev/null &
             for ((i = 0; i < 200; i++)); do [[ -s $2 ]] && break; sleep 0.05; done
             exit 7' \
    _ "$(e2e_helper tray_probe)" "$nested_shot" 2>nested.log
status=$?
set -e
e2e_assert_eq 7 "$status" "exit code passed on by run-under-X"
read -r nested_display nested_dir <nested.env
[[ $nested_display != "$DISPLAY" ]] || e2e_fail "the nested run reused this display"
read -r _ _ colours < <(describe "$nested_shot")
((colours > 10)) || e2e_fail "the nested screenshot is blank"
# Everything the nested session started has ended: its servers, and the command's process group.
[[ -s $nested_dir/xvfb.pid && -s $nested_dir/tray.pid ]] || e2e_fail "--keep kept no session folder"
for pidfile in "$nested_dir"/*.pid; do
    pid=$(cat "$pidfile")
    ! xs_alive "$pid" || e2e_fail "$(basename "$pidfile" .pid) ($pid) outlived its session"
done
! xs_group_alive "$(cat "$nested_dir/command.pid")" || e2e_fail "the command's processes outlived it"
rm -rf "$nested_dir"
e2e_pass
