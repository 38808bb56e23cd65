#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A catalogue with categories and run items: the program shows it with the rows opened as config.ini
# says, a typed filter narrows every grid, and a right click on the tray icon saves the settings and
# compacts the file. The saved geometry is the window's at the next start.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/app_lib.sh"
e2e_begin

"$(e2e_helper make_catalogue)" . 4 25 >/dev/null || e2e_fail "could not write the catalogue"
e2e_assert_eq "1 2 3 4" "$(e2e_sql Pexo.sqlite 'SELECT cat_id FROM Category ORDER BY position' | paste -sd' ')" "category ids"
# Free pages for the quit to reclaim: the run items of the last category are gone.
sqlite3 Pexo.sqlite 'DELETE FROM RunItem WHERE cat_id = 4' || e2e_fail "could not delete rows"
free_pages=$(e2e_sql Pexo.sqlite 'PRAGMA freelist_count')
((free_pages > 0)) || e2e_fail "no free pages after deleting rows"
# Rows 1 and 3 open, 2 closed, none for 4 (it stays closed); an entry for a category that is gone.
cat >config.ini <<'INI'
[categories]
1\id=1
1\isExpanded=true
2\id=2
2\isExpanded=false
3\id=99
3\isExpanded=true
4\id=3
4\isExpanded=true
size=4
INI

app_start pexo || e2e_fail "the program did not show its window and tray icon"
window=$APP_WINDOW
rect=$(app_rect "$window")
# Two open rows of 25 distinct icons each: many colours once painted.
all=$(app_wait_colours catalogue "$rect" 'colours > 500') || e2e_fail "the icons were never shown: $all colours"

# Typed into the filter field: only the items named "Firefox ..." stay, then none at all.
xdotool windowactivate --sync "$window" >/dev/null 2>&1
xdotool type --delay 20 'firefox*'
few=$(app_wait_colours filtered "$rect" "colours < $all") || e2e_fail "the filter did not narrow the grids: $all colours, then $few"
# The program has laid out what the typing asked for once it answers a command sent after it.
app_round_trip || e2e_fail "the program did not answer a command while filtering"
few=$(app_shot_colours filtered "$rect")
xdotool type --delay 20 'no such item'
none=$(app_wait_colours filtered-to-nothing "$rect" "colours < $few") || e2e_fail "a filter that matches nothing left $none colours (one item: $few)"
xdotool key --clearmodifiers ctrl+a BackSpace
again=$(app_wait_colours filter-cleared "$rect" "colours > $few") || e2e_fail "clearing the filter did not bring the items back: $again colours"

# The window gets another size; the next start restores it.
xdotool windowsize --sync "$window" 420 560 || e2e_fail "could not resize the window"
read -r _ _ width height <<<"$(app_rect "$window")"
status=$(app_quit pexo) || e2e_fail "a right click on the tray icon did not end the program"
e2e_assert_eq 0 "$status" "exit code after a right click"

# Saved in row order, one entry per category; the restored states came back unchanged.
e2e_assert_eq "1:true 2:false 3:true 4:false " "$(app_ini_array config.ini)" "categories saved in config.ini"
e2e_assert_eq 0 "$(e2e_sql Pexo.sqlite 'PRAGMA freelist_count')" "free pages after quitting (VACUUM)"
e2e_assert_eq 75 "$(e2e_sql Pexo.sqlite 'SELECT count(*) FROM RunItem')" "run items kept"

app_start again || e2e_fail "the second run did not start"
read -r _ _ width_again height_again <<<"$(app_rect "$APP_WINDOW")"
e2e_assert_eq "${width}x$height" "${width_again}x$height_again" "window size restored from config.ini"
e2e_screenshot final >/dev/null
e2e_assert_eq 0 "$(app_quit again)" "exit code of the second run"
e2e_assert_eq "1:true 2:false 3:true 4:false " "$(app_ini_array config.ini)" "categories after the second run"
e2e_pass
