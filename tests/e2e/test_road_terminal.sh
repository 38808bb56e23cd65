#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Terminal programs: a desktop entry with Terminal=true (a copy of an htop-like entry whose program
# exists) dragged from another program onto a grid becomes an item that runs the program in the
# user's terminal emulator (here xterm, the system's x-terminal-emulator or the first one on PATH). A
# double click on it shows a terminal window in which the program runs with a terminal of its own.
# Started programs live in a session of their own: after Pexo quits, the terminal and the program
# still run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin
source "$(dirname "${BASH_SOURCE[0]}")/roads.sh"

command -v xterm >/dev/null || e2e_fail "xterm is not installed (scripts/install-deps)"
files=$E2E_WORK/files
marker=$E2E_WORK/marker
mkdir -p "$files"
# The program: says whether it has a terminal, which session it is in and what it got, then waits
# like htop would, writing down each line typed into its terminal.
cat >"$files/monitor" <<EOF
#!/bin/sh
if [ -t 0 ] && [ -t 1 ]; then tty=terminal; else tty=none; fi
echo "\$tty \$\$ \$(cut -d' ' -f6 /proc/\$\$/stat) \$*" >>'$marker'
while read -r line; do echo "typed: \$line" >>'$marker'; done
EOF
chmod +x "$files/monitor"
cp "$(roads_icon 40c0a0)" "$files/monitor.png"
cat >"$files/monitor.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Monitor
Comment=Process viewer
Exec=$files/monitor --delay 10 "two words"
Icon=$files/monitor.png
Terminal=true
Categories=System;Monitor;ConsoleOnly;
EOF

roads_catalogue "
INSERT INTO Category (position, name) VALUES (0, 'Tools');
$(roads_item 1 0 Keep /bin/true '' /tmp ff00ff)"
# No $TERMINAL of the test runner's desktop.
roads_start env -u TERMINAL
roads_wait_icons ff00ff
roads_wait_layout 1

e2e_spawn drag --cwd "$files" "$(e2e_helper file_drag)" --title "Entry Drag" monitor.desktop
e2e_wait_grep "$(e2e_out drag)" '^ready$' 30 || e2e_fail "the drag helper did not start"
window=$(e2e_wait_window "Entry Drag" 30) || e2e_fail "the drag helper shows no window"
xdotool windowmove --sync "$window" 20 20
read -r x y < <(roads_cell 0 2)
xdotool mousemove --window "$window" 60 40 mousedown 1 sleep 0.1 mousemove --window "$window" 80 45 \
    sleep 0.1 mousemove $((x - 20)) $((y - 10)) sleep 0.1 mousemove "$x" "$y"
e2e_wait_grep "$(e2e_out drag)" '^drag action: copy$' 30 || e2e_fail "the grid did not accept the entry"
xdotool mouseup 1
e2e_wait_grep "$(e2e_out drag)" '^drag ended: copy$' 30 || e2e_fail "the drop was not accepted"
roads_wait_sql 'SELECT count(*) FROM RunItem' 2 "run items after the drop"
roads_wait_icons 40c0a0

# Stored as the terminal with its execute option, the program and its arguments.
terminal=$(command -v x-terminal-emulator || command -v xterm)
e2e_assert_eq "Monitor|$terminal|-e $files/monitor --delay 10 \"two words\"" \
    "$(roads_sql "SELECT name, filePath, arguments FROM RunItem WHERE position = 1")" "the stored item"

[[ -z $(xdotool search --onlyvisible --class XTerm 2>/dev/null) ]] || e2e_fail "a terminal shows before the start"
roads_click "${ICON_X[40c0a0]}" "${ICON_Y[40c0a0]}" double
# shellcheck disable=SC2016 # expanded by eval at each try
xs_wait_until "$(e2e_timeout 30)" eval '[[ -n $(xdotool search --onlyvisible --class XTerm 2>/dev/null) ]]' ||
    e2e_fail "no terminal window appeared"
e2e_wait_grep "$marker" '^terminal ' 30 || e2e_fail "the program did not run in a terminal: $(cat "$marker" 2>/dev/null)"
read -r _ pid _ arguments <"$marker"
e2e_assert_eq "--delay 10 two words" "$arguments" "the program's arguments"
e2e_screenshot terminal >/dev/null

roads_quit
# Pexo is gone; the terminal and the program it runs are not: a line typed into the terminal now still
# reaches the program (a signal sent to either as Pexo ended would have been taken before it).
terminal_window=$(xdotool search --onlyvisible --class XTerm 2>/dev/null | head -n 1)
[[ -n $terminal_window ]] || e2e_fail "the terminal closed with Pexo"
xdotool windowactivate --sync "$terminal_window" >/dev/null 2>&1 || true
xdotool type --delay 20 'after the quit'
xdotool key Return
e2e_wait_grep "$marker" '^typed: after the quit$' 30 || e2e_fail "the program in the terminal did not read a line after Pexo quit"
xs_alive "$pid" || e2e_fail "the program ended with Pexo"
terminal_pid=$(xdotool getwindowpid "$terminal_window")
# The terminal leads a session of its own, apart from the test's (and so from Pexo's, its parent's).
[[ $(cut -d' ' -f6 "/proc/$terminal_pid/stat") == "$terminal_pid" ]] || e2e_fail "the terminal shares a session"
kill "$pid" "$terminal_pid" 2>/dev/null || true
e2e_pass
