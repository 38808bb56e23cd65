#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The harness's own check: trayer docks a program's tray icon, and a click with each mouse button
# reaches the program as the matching activation. A stand-in tray program (tray_probe) reports
# what it receives and ends with exit code 0 on a right click.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin

probe_out='' probe_window=
activations() {
    { grep '^activated: ' "$probe_out" || true; } | sed 's/^activated: //' | paste -sd' ' -
}

# click BUTTON EXPECTED...: click the icon and wait for exactly the EXPECTED activations.
click() {
    local button=$1
    shift
    local before expected
    before=$(activations)
    expected="${before:+$before }$*"
    e2e_click_tray "$icon" "$button" || e2e_fail "xdotool could not click the tray icon"
    e2e_wait_grep "$probe_out" "^activated: ${!#}\$" 5 || true
    # The press comes after the click's events over the probe's one connection to the X server: once
    # it is reported, so is every activation the click caused. A probe that has ended said all it will.
    local presses
    # shellcheck disable=SC2034 # read by the eval below
    presses=$(grep -c '^window-pressed$' "$probe_out" || true)
    if e2e_running probe; then
        e2e_click "$probe_window" 20 20 1 || true # the window is gone when the click ended the probe
        # shellcheck disable=SC2016 # expanded by eval at each try
        xs_wait_until "$(e2e_timeout 5)" eval \
            '(($(grep -c "^window-pressed\$" "$probe_out") > presses)) || ! e2e_running probe' ||
            e2e_fail "the probe did not report the press on its window"
    fi
    e2e_assert_eq "$expected" "$(activations)" "activations after button $button"
}

e2e_spawn probe "$(e2e_helper tray_probe)"
probe_out=$(e2e_out probe)
e2e_wait_grep "$probe_out" '^ready$' || e2e_fail "the probe did not start"
grep -qx 'tray-available: true' "$probe_out" || e2e_fail "no system tray under trayer"
probe_window=$(e2e_wait_window Probe) || e2e_fail "the probe's main window never appeared"

icon=$(e2e_wait_tray_icon probe) || e2e_fail "the probe's icon was not docked in trayer"
e2e_assert_eq 1 "$(e2e_tray_icons | wc -l)" "number of docked tray icons"
geometry=$(xwininfo -id "$icon" | sed -n 's/^ *-geometry \([0-9]*x[0-9]*\).*/\1/p')
e2e_assert_eq 22x22 "$geometry" "size of the tray icon"

click 1 Trigger
click 2 MiddleClick
click double Trigger DoubleClick
click 3 Context

status=$(e2e_wait_exit probe) || e2e_fail "the probe still runs after a right click"
e2e_assert_eq 0 "$status" "exit code after a right click"
# shellcheck disable=SC2016 # expanded by eval at each try
xs_wait_until 5 eval '[[ -z $(e2e_tray_icons) ]]' || e2e_fail "the icon stayed in the tray"

# Window titles are compared exactly, letter case included. A program's tray icon is a window named
# after the program file, "probe" here, which xdotool's --name also finds for "^Probe$": waiting for
# the main window "Probe" must never be satisfied by the tray icon.
cp "$(e2e_helper tray_probe)" "$E2E_WORK/probe"
e2e_spawn named "$E2E_WORK/probe"
icon=$(e2e_wait_tray_icon named) || e2e_fail "the icon of the program 'probe' was not docked"
e2e_assert_eq probe "$(xdotool getwindowname "$icon")" "name of the tray icon's window"
window=$(e2e_wait_window Probe) || e2e_fail "the window 'Probe' never appeared"
e2e_assert_eq Probe "$(xdotool getwindowname "$window")" "name of the window found for 'Probe'"
e2e_assert_eq "$window" "$(e2e_windows Probe)" "windows titled exactly Probe"
# The same with a main window of another program named "probe" (the tray icon window is not always
# one that xdotool finds).
e2e_spawn other xmessage -title probe "a window named probe"
other=$(e2e_wait_window probe) || e2e_fail "the window 'probe' never appeared"
[[ $other != "$window" ]] || e2e_fail "the window 'probe' was taken for 'Probe'"
e2e_assert_eq "$window" "$(e2e_windows Probe)" "windows titled exactly Probe beside a window 'probe'"
e2e_click_tray "$icon" 3
e2e_assert_eq 0 "$(e2e_wait_exit named)" "exit code of the program 'probe' after a right click"
e2e_pass
