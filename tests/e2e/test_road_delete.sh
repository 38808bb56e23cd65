#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Deleting: the Delete key removes the selected icon's run item, its row included. With a filter that
# hides earlier items, it removes the item the user sees, not the one at the same place in the
# category's own list.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin
source "$(dirname "${BASH_SOURCE[0]}")/roads.sh"

roads_catalogue "
INSERT INTO Category (position, name) VALUES (0, 'Tools'), (1, 'Games');
$(roads_item 1 0 Alpha /bin/true '' /tmp ff0000)
$(roads_item 1 1 Beta /bin/true '' /tmp 00c000)
$(roads_item 1 2 Gamma /bin/true '' /tmp 0000ff)
$(roads_item 2 0 Delta /bin/true '' /tmp ffc000)"
roads_start
roads_wait_icons ff0000 00c000 0000ff ffc000
roads_wait_layout 2

names() {
    echo "SELECT group_concat(name, ' ') FROM (SELECT name FROM RunItem ORDER BY cat_id, position)"
}

roads_click "${ICON_X[00c000]}" "${ICON_Y[00c000]}" 1
xdotool key Delete
roads_wait_sql "$(names)" "Alpha Gamma Delta" "run items after deleting Beta"
roads_wait_gone 00c000

# Filtered down to Gamma, which then shows first in its grid: row 0 of what the grid shows, row 1 of
# the category's own list, where Alpha is. As the filter's first match it is selected (tinted).
roads_click $(((CLIENT_LEFT + CLIENT_RIGHT) / 2)) "$FILTER_Y" 1
xdotool type --delay 30 "GAM"
roads_wait_gone ff0000 ffc000
read -r gamma_x gamma_y < <(roads_cell 0 0)
xs_wait_until "$(e2e_timeout 30)" roads_near 0000ff "$gamma_x" "$gamma_y" ||
    e2e_fail "Gamma is not shown first in its grid while filtered"
roads_click "$gamma_x" "$gamma_y" 1
xdotool key Delete
roads_wait_sql "$(names)" "Alpha Delta" "run items after deleting Gamma"
e2e_screenshot final >/dev/null
roads_quit

e2e_assert_eq "1|0|Alpha
2|0|Delta" "$(e2e_sql "$ROADS_DB" "SELECT cat_id, position, name FROM RunItem ORDER BY ri_id")" "run items left"
e2e_pass
