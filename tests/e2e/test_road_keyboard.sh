#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# From the keyboard: a summoned window is ready to type, and what is typed replaces the last filter;
# Enter starts the first match; Escape clears the filter and, on an empty filter, puts the window away.
# A second start and a click on the tray icon summon it alike. A category that the filter opened is
# stored as the user left it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin
source "$(dirname "${BASH_SOURCE[0]}")/roads.sh"
source "$(dirname "${BASH_SOURCE[0]}")/app_lib.sh"

marker=$E2E_WORK/started
script=$E2E_WORK/record.sh
# Every start leaves its one argument on a line of the marker.
cat >"$script" <<EOF
#!/bin/sh
echo "\$1" >>'$marker'
EOF
chmod +x "$script"

roads_catalogue "
INSERT INTO Category (position, name) VALUES (0, 'Tools'), (1, 'Games');
$(roads_item 1 0 Alpha "$script" alpha /tmp ff0000)
$(roads_item 1 1 Beta "$script" beta /tmp 00c000)
$(roads_item 2 0 Gamma "$script" gamma /tmp 0000ff)"
# The user keeps Games closed.
sed -i 's/^2\\isExpanded=true$/2\\isExpanded=false/' config.ini
e2e_assert_eq "1:true 2:false " "$(app_ini_array config.ini)" "settings before the start"

roads_start
roads_wait_icons ff0000 00c000
roads_absent 0000ff || e2e_fail "the closed category shows its icon"

# started LINES: wait until the marker holds exactly these lines (words of LINES).
started() {
    local expected=$1
    # shellcheck disable=SC2016 # expanded by eval at each try
    xs_wait_until "$(e2e_timeout 30)" eval '[[ $(tr "\n" " " <"$marker" 2>/dev/null) == "$expected " ]]' ||
        e2e_fail "started: expected '$expected', got '$(tr '\n' ' ' <"$marker" 2>/dev/null)'"
}

# wait_active: the window is shown and has the focus.
wait_active() {
    e2e_wait_window Pexo 30 >/dev/null || e2e_fail "the window was not shown"
    # shellcheck disable=SC2016 # expanded by eval at each try
    xs_wait_until "$(e2e_timeout 30)" eval '[[ $(e2e_active_window) == "$PEXO_WINDOW" ]]' ||
        e2e_fail "the window did not get the focus"
}

# The first start is ready to type too. The match sits in the closed category, which the filter opens.
xdotool type --delay 40 gam
roads_wait_gone ff0000 00c000
e2e_screenshot filtered >/dev/null
xdotool key Return
started "gamma"

# Closed by the window manager with the filter still set; a second start brings it back.
app_close "$PEXO_WINDOW" || e2e_fail "could not close the window"
e2e_spawn second "$PEXO_BIN"
e2e_assert_eq 0 "$(e2e_wait_exit second 15)" "exit code of the second start"
wait_active
# Typed over the old filter, not after it: "gambet" would match nothing.
xdotool type --delay 40 bet
xdotool key KP_Enter
started "gamma beta"

# Escape clears the filter: the icons come back, and Games is closed again.
xdotool key Escape
roads_wait_icons ff0000 00c000
roads_wait_gone 0000ff
e2e_running pexo || e2e_fail "Pexo ended"
# shellcheck disable=SC2016 # expanded by eval at each try
xs_wait_until 5 eval '[[ -n $(e2e_windows Pexo) ]]' || e2e_fail "the first Escape hid the window"
# On the empty filter Escape puts the window away; the program stays in the tray.
xdotool key Escape
e2e_wait_no_window Pexo || e2e_fail "Escape on an empty filter did not hide the window"
e2e_running pexo || e2e_fail "Escape ended the program"

# The tray icon summons the same way. "a" matches in both categories, so Games shows open.
e2e_click_tray "$PEXO_TRAY" 1
wait_active
xdotool type --delay 40 a
xdotool key Return
started "gamma beta alpha"
e2e_screenshot final >/dev/null
roads_quit

# Quit while the filter holds Games open: the settings keep it closed, as the user left it.
e2e_assert_eq "1:true 2:false " "$(app_ini_array config.ini)" "settings after the quit"
e2e_pass
