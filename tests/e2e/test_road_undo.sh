#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Undo and redo from the keyboard, and categories in the user's order. The Delete key removes an icon
# and Ctrl+Z brings it back at its place, on the screen and in the file, with the same fields and icon
# bytes under a new key; Ctrl+Shift+Z deletes it again and Ctrl+Y does nothing more. A category moves up
# from its context menu and back by dragging its row; Ctrl+Z takes the drag back. Every step is in the
# file at once and comes back after a restart.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin
source "$(dirname "${BASH_SOURCE[0]}")/roads.sh"

roads_catalogue "
INSERT INTO Category (position, name) VALUES (0, 'Tools'), (1, 'Games');
$(roads_item 1 0 Alpha /bin/true '' /tmp ff0000)
$(roads_item 1 1 Beta /bin/true '--beta' /srv ffff00)
$(roads_item 1 2 Gamma /bin/true '' /tmp 0000ff)
$(roads_item 2 0 Delta /bin/true '' /tmp ff00ff)"
beta_row='SELECT name, filePath, arguments, workingDirectory, iconPath, hex(iconData) FROM RunItem
    WHERE name = "Beta"'
beta_before=$(e2e_sql "$ROADS_DB" "$beta_row")
roads_start
roads_wait_icons ff0000 ffff00 0000ff ff00ff
roads_wait_layout 2

order() {
    echo "SELECT group_concat(c.name || ':' || c.position || '[' || ifnull(
        (SELECT group_concat(name || ':' || position, ' ') FROM
            (SELECT name, position FROM RunItem r WHERE r.cat_id = c.cat_id ORDER BY position)), '') || ']', ' ')
        FROM (SELECT * FROM Category ORDER BY position) c"
}

# at COLOUR CATEGORY COLUMN: the icon shows in that cell.
# shellcheck disable=SC2317 # called by xs_wait_until
at() {
    local x y
    read -r x y < <(roads_cell "$2" "$3")
    roads_find "$1" && ((ICON_X[$1] == x && ICON_Y[$1] >= y - 2 && ICON_Y[$1] <= y + 2))
}

wait_at() {
    xs_wait_until "$(e2e_timeout 30)" at "$@" || e2e_fail "$1 is not shown in column $3 of category $2"
}

clear_selection() {
    roads_click $(((CLIENT_LEFT + CLIENT_RIGHT) / 2)) "$FILTER_Y" 1
}

roads_click "${ICON_X[ffff00]}" "${ICON_Y[ffff00]}" 1
xdotool key Delete
roads_wait_sql "$(order)" "Tools:0[Alpha:0 Gamma:1] Games:1[Delta:0]" "after deleting Beta"
roads_wait_gone ffff00

xdotool key ctrl+z
roads_wait_sql "$(order)" "Tools:0[Alpha:0 Beta:1 Gamma:2] Games:1[Delta:0]" "after Ctrl+Z"
clear_selection
wait_at ffff00 0 1
wait_at 0000ff 0 2
e2e_assert_eq "$beta_before" "$(roads_sql "$beta_row")" "Beta's fields and icon bytes after Ctrl+Z"
(($(roads_sql 'SELECT ri_id FROM RunItem WHERE name = "Beta"') > 4)) || e2e_fail "Beta came back under an old key"

roads_click "${ICON_X[0000ff]}" "${ICON_Y[0000ff]}" 1
xdotool key ctrl+shift+z
roads_wait_sql "$(order)" "Tools:0[Alpha:0 Gamma:1] Games:1[Delta:0]" "after Ctrl+Shift+Z"
roads_wait_gone ffff00
xdotool key ctrl+y # nothing left to redo
xdotool key ctrl+z
roads_wait_sql "$(order)" "Tools:0[Alpha:0 Beta:1 Gamma:2] Games:1[Delta:0]" "after Ctrl+Y and Ctrl+Z"
clear_selection
wait_at ffff00 0 1

# Games up from its context menu: Rename, Delete, Move up, Move down.
roads_click $(((CLIENT_LEFT + CLIENT_RIGHT) / 2)) "${CATEGORY_Y[1]}" 3
roads_wait_menu
xdotool key Down Down Down Return
roads_wait_sql "$(order)" "Games:0[Delta:0] Tools:1[Alpha:0 Beta:1 Gamma:2]" "after Move up"
wait_at ff00ff 0 0
roads_wait_layout 2

# Tools dragged back above Games.
roads_drag $(((CLIENT_LEFT + CLIENT_RIGHT) / 2)) "${CATEGORY_Y[1]}" $(((CLIENT_LEFT + CLIENT_RIGHT) / 2)) "${CATEGORY_Y[0]}"
roads_wait_sql "$(order)" "Tools:0[Alpha:0 Beta:1 Gamma:2] Games:1[Delta:0]" "after dragging Tools up"
roads_wait_layout 2
wait_at ff0000 0 0
wait_at ff00ff 1 0

xdotool key ctrl+z
roads_wait_sql "$(order)" "Games:0[Delta:0] Tools:1[Alpha:0 Beta:1 Gamma:2]" "after Ctrl+Z of the drag"
roads_wait_layout 2
wait_at ff00ff 0 0
e2e_screenshot final >/dev/null
roads_quit

e2e_assert_eq "Games:0[Delta:0] Tools:1[Alpha:0 Beta:1 Gamma:2]" "$(e2e_sql "$ROADS_DB" "$(order)")" "catalogue at quit"

# The order comes back after a restart.
roads_start
roads_wait_icons ff0000 ffff00 0000ff ff00ff
roads_wait_layout 2
wait_at ff00ff 0 0
wait_at ffff00 1 1
roads_quit
e2e_pass
