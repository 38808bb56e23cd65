#!/usr/bin/env bash
# The harness's own check: trayer docks a program's tray icon, and a click with each mouse button
# reaches the program as the matching activation. A stand-in tray program (tray_probe) reports
# what it receives and ends with exit code 0 on a right click.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin

probe_out=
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
    sleep 0.3 # an activation too many would show up by now
    e2e_assert_eq "$expected" "$(activations)" "activations after button $button"
}

e2e_spawn probe "$(e2e_helper tray_probe)"
probe_out=$(e2e_out probe)
e2e_wait_grep "$probe_out" '^ready$' || e2e_fail "the probe did not start"
grep -qx 'tray-available: true' "$probe_out" || e2e_fail "no system tray under trayer"
e2e_wait_window Probe >/dev/null || e2e_fail "the probe's main window never appeared"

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
xs_wait_until 5 eval '[[ -z $(e2e_tray_icons) ]]' || e2e_fail "the icon stayed in the tray"
e2e_pass
