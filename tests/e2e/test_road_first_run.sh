#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# First start: without a catalogue the window explains in its tree how to begin, and files dragged from
# another program (a real XDND drag of "text/uri-list") and dropped anywhere on that empty tree start a
# first category, named after the folder they came from, that holds them in the order of the drag.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin
source "$(dirname "${BASH_SOURCE[0]}")/roads.sh"

files=$E2E_WORK/Downloads
mkdir -p "$files"
printf '#!/bin/sh\nexit 0\n' >"$files/tool.sh"
chmod +x "$files/tool.sh"
echo "meeting notes" >"$files/notes.txt"
cp "$(roads_icon ffff00)" "$files/photo.png"

# No catalogue and no settings: the program starts from nothing.
rm -f "$ROADS_DB" "$E2E_WORK/config.ini"
roads_start

# The hint: text across the middle of the tree, where an empty tree would show one plain colour.
middle_x=$((CLIENT_LEFT + 20)) middle_y=$(((CLIENT_TOP + CLIENT_BOTTOM) / 2 - 30))
shot=$(e2e_screenshot first-start) || e2e_fail "no screenshot"
colours=$("$(e2e_helper screenshot)" --describe "$shot" "$middle_x" "$middle_y" \
    $((CLIENT_RIGHT - CLIENT_LEFT - 40)) 60 | sed -n 's/.* colours //p')
((colours > 4)) || e2e_fail "the empty tree shows no hint (only $colours colours in its middle)"

e2e_spawn drag --cwd "$files" "$(e2e_helper file_drag)" --title drag tool.sh notes.txt photo.png
e2e_wait_grep "$(e2e_out drag)" '^ready$' 30 || e2e_fail "the drag source did not start"
window=$(e2e_wait_window drag 30) || e2e_fail "the drag source shows no window"
xdotool windowmove --sync "$window" 20 20
target_x=$(((CLIENT_LEFT + CLIENT_RIGHT) / 2)) target_y=$(((CLIENT_TOP + CLIENT_BOTTOM) / 2))
xdotool mousemove --window "$window" 60 40 mousedown 1 sleep 0.1 mousemove --window "$window" 80 45 \
    sleep 0.1 mousemove $((target_x - 20)) $((target_y - 10)) sleep 0.1 mousemove "$target_x" "$target_y"
e2e_wait_grep "$(e2e_out drag)" '^drag action: copy$' 30 || e2e_fail "the empty tree refused the files"
xdotool mouseup 1
e2e_wait_grep "$(e2e_out drag)" '^drag ended: copy$' 30 || e2e_fail "the drop was not accepted"

roads_wait_sql 'SELECT count(*) FROM RunItem' 3 "run items after the drop"
# The new category is open: the picture shows in its grid.
roads_wait_icons ffff00
e2e_screenshot after-drop >/dev/null
roads_quit

e2e_assert_eq "1|0|Downloads" "$(e2e_sql "$ROADS_DB" "SELECT cat_id, position, name FROM Category")" "categories"
e2e_assert_eq "1|0|tool|$files/tool.sh||$files||0
1|1|notes|$files/notes.txt||$files||0
1|2|photo|$files/photo.png||$files|$files/photo.png:0|1" \
    "$(e2e_sql "$ROADS_DB" "SELECT cat_id, position, name, filePath, arguments, workingDirectory, iconPath,
            length(iconData) > 0 FROM RunItem ORDER BY position")" "run items"
e2e_pass
