#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's life as a user sees it: the first start in an empty folder creates the catalogue
# and shows the window; closing the window leaves the program in the tray; a click on the tray icon
# brings it back, and so does a second start, which ends at once; a start after the program was
# killed runs normally; a right click on the tray icon ends it with exit code 0.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/app_lib.sh"
e2e_begin

app_start pexo || e2e_fail "the window or the tray icon of the first start never appeared"
window=$APP_WINDOW
e2e_assert_eq "" "$(e2e_window_state "$window")" "state of the window at start"
e2e_assert_eq 1 "$(e2e_tray_icons | wc -l)" "docked tray icons"
[[ -f Pexo.sqlite ]] || e2e_fail "no catalogue database after the first start"
e2e_screenshot started >/dev/null

# The window manager's close only hides the window; the program and its tray icon stay.
app_close "$window" || e2e_fail "could not close the window"
e2e_wait_no_window Pexo || e2e_fail "the window stayed after being closed"
app_round_trip || e2e_fail "the program did not answer a command after its window was closed"
e2e_running pexo || e2e_fail "closing the window ended the program"
icon=$(e2e_tray_icon_of pexo) || e2e_fail "the tray icon went with the window"

e2e_click_tray "$icon" 1
e2e_wait_window Pexo >/dev/null || e2e_fail "a click on the tray icon did not show the window"

# A second start while the window is hidden: it hands over to the first and ends with 0.
app_close "$window"
e2e_wait_no_window Pexo || e2e_fail "the window stayed after being closed again"
e2e_spawn second "$PEXO_BIN"
status=$(e2e_wait_exit second 15) || e2e_fail "the second start did not end"
e2e_assert_eq 0 "$status" "exit code of the second start"
e2e_wait_window Pexo >/dev/null || e2e_fail "the second start did not bring the window back"
e2e_assert_eq "$window" "$(e2e_windows Pexo)" "windows named Pexo (only the first instance's)"
e2e_assert_eq 1 "$(e2e_tray_icons | wc -l)" "docked tray icons after the second start"
e2e_screenshot shown-by-second-start >/dev/null

# Killed outright: the lock and socket it leaves behind do not stop the next start, not even when
# the lock files are empty (a start killed between creating and writing them).
e2e_kill pexo KILL
e2e_wait_exit pexo >/dev/null || e2e_fail "SIGKILL did not end the program"
e2e_wait_no_window Pexo || e2e_fail "the killed program's window stayed"
locks=("$XDG_RUNTIME_DIR"/pexo-*.lock)
e2e_assert_eq 2 "${#locks[@]}" "lock files left by the killed program"
for lock in "${locks[@]}"; do
    : >"$lock"
done
app_start restarted || e2e_fail "the start after a kill did not show its window and tray icon"
e2e_screenshot final >/dev/null

# Maximised when it quits: the next start still shows the window in its normal state.
# (A double click on the title bar maximises in openbox.)
read -r x _ width _ <<<"$(app_rect "$APP_WINDOW")"
top=$(xwininfo -id "$APP_WINDOW" | sed -n 's/^ *Absolute upper-left Y: *//p')
xdotool mousemove $((x + width / 2)) $((top - 10)) click --repeat 2 --delay 80 1 || e2e_fail "could not click the title bar"
# shellcheck disable=SC2016 # expanded by eval at each try
xs_wait_until "$(e2e_timeout 5)" eval '[[ $(e2e_window_state "$APP_WINDOW") == *MAXIMIZED* ]]' ||
    e2e_fail "the window did not become maximised"
e2e_assert_eq 0 "$(app_quit restarted)" "exit code after a right click on the tray icon"
# shellcheck disable=SC2016 # expanded by eval at each try
xs_wait_until 5 eval '[[ -z $(e2e_tray_icons) ]]' || e2e_fail "the tray icon stayed after the program ended"
app_start normal || e2e_fail "the start after a maximised quit did not show its window"
app_round_trip || e2e_fail "the program did not answer a command after its start"
e2e_assert_eq "" "$(e2e_window_state "$APP_WINDOW")" "state of the window after a maximised quit"

status=$(app_quit normal) || e2e_fail "a right click on the tray icon did not end the program"
e2e_assert_eq 0 "$status" "exit code after a right click on the tray icon"

# The catalogue: both tables as created by the program, in write-ahead-log mode.
e2e_assert_eq $'Category|CREATE TABLE Category (cat_id INTEGER NOT NULL PRIMARY KEY ASC AUTOINCREMENT, position INTEGER NOT NULL, name varchar(128))\nRunItem|CREATE TABLE RunItem (ri_id INTEGER NOT NULL PRIMARY KEY ASC AUTOINCREMENT, cat_id INTEGER NOT NULL, position INTEGER NOT NULL, name varchar(128), filePath varchar(255), arguments varchar(255), workingDirectory varchar(255), iconPath varchar(255), iconData blob, FOREIGN KEY (cat_id) REFERENCES Category(cat_id))' \
    "$(e2e_sql Pexo.sqlite "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name")" \
    "tables of the catalogue"
e2e_assert_eq wal "$(e2e_sql Pexo.sqlite 'PRAGMA journal_mode')" "journal mode"
# The settings of the last run: its geometry and an empty list of categories.
grep -Eq '^geometry="?@ByteArray\(' config.ini || e2e_fail "config.ini holds no geometry: $(cat config.ini)"
e2e_assert_eq " " "$(app_ini_array config.ini) " "categories in config.ini"
e2e_pass
