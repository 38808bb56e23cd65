#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Reordering and moving by dragging icons: a drag of the first icon onto the third of the same grid
# stores the positions 0, 1, 2 in the new order; a drag onto an empty spot of the same grid only moves
# the icon on the screen and stores nothing; a drag onto an icon of another category's grid moves the
# run item there, before that icon: its new category is stored and both categories' positions are
# renumbered; a drag onto an empty spot of another category's grid appends it there.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin
source "$(dirname "${BASH_SOURCE[0]}")/roads.sh"

roads_catalogue "
INSERT INTO Category (position, name) VALUES (0, 'Tools'), (1, 'Games');
$(roads_item 1 0 Red /bin/true '' /tmp ff0000)
$(roads_item 1 1 Green /bin/true '' /tmp 00c000)
$(roads_item 1 2 Blue /bin/true '' /tmp 0000ff)
$(roads_item 2 0 Yellow /bin/true '' /tmp ffc000)
$(roads_item 2 1 Magenta /bin/true '' /tmp ff00ff)
$(roads_item 2 2 Cyan /bin/true '' /tmp 00ffff)"
roads_start
roads_wait_icons ff0000 00c000 0000ff ffc000 ff00ff 00ffff
roads_wait_layout 2

# order CATEGORY: the query of a category's run items, in stored order, with their positions.
order() {
    echo "SELECT group_concat(name || ':' || position, ' ') FROM
        (SELECT name, position FROM RunItem WHERE cat_id = $1 ORDER BY position)"
}

# clear_selection: a click into the filter field takes the focus from the grids, which drop their
# selection: every icon shows in its own colour again.
clear_selection() {
    roads_click $(((CLIENT_LEFT + CLIENT_RIGHT) / 2)) "$FILTER_Y" 1
}

# at COLOUR CATEGORY COLUMN: the icon shows in that cell.
# shellcheck disable=SC2317 # called by xs_wait_until
at() {
    read -r x y < <(roads_cell "$2" "$3")
    roads_find "$1" && ((ICON_X[$1] == x && ICON_Y[$1] >= y - 2 && ICON_Y[$1] <= y + 2))
}

wait_at() {
    xs_wait_until "$(e2e_timeout 30)" at "$@" || e2e_fail "$1 is not shown in column $3 of category $2"
}

# The first icon onto the third: it takes the third's place.
roads_drag "${ICON_X[ff0000]}" "${ICON_Y[ff0000]}" "${ICON_X[0000ff]}" "${ICON_Y[0000ff]}"
roads_wait_sql "$(order 1)" "Green:0 Blue:1 Red:2" "order of Tools after a drag onto the third icon"
clear_selection
wait_at 00c000 0 0
wait_at 0000ff 0 1
wait_at ff0000 0 2

# Onto an empty spot of its own grid: the icon moves there on the screen only.
read -r spot_x spot_y < <(roads_cell 0 5)
roads_drag "${ICON_X[00c000]}" "${ICON_Y[00c000]}" "$spot_x" "$spot_y"
clear_selection
wait_at 00c000 0 5

# Onto an icon of another grid: Yellow goes to Tools before Blue.
roads_find 0000ff ffc000 || e2e_fail "icons lost"
roads_drag "${ICON_X[ffc000]}" "${ICON_Y[ffc000]}" "${ICON_X[0000ff]}" "${ICON_Y[0000ff]}"
roads_wait_sql "$(order 1)" "Green:0 Yellow:1 Blue:2 Red:3" "order of Tools after a move from Games"
clear_selection

# Onto an empty spot of another grid: Magenta goes last in Tools.
roads_wait_icons ff00ff
read -r spot_x spot_y < <(roads_cell 0 8)
roads_drag "${ICON_X[ff00ff]}" "${ICON_Y[ff00ff]}" "$spot_x" "$spot_y"
roads_wait_sql "$(order 1)" "Green:0 Yellow:1 Blue:2 Red:3 Magenta:4" \
    "order of Tools after a drop on its empty spot"
clear_selection
roads_wait_icons ff0000 00c000 0000ff ffc000 ff00ff 00ffff
e2e_screenshot final >/dev/null
roads_quit

e2e_assert_eq "1|Tools|Green:0 Yellow:1 Blue:2 Red:3 Magenta:4
2|Games|Cyan:0" "$(e2e_sql "$ROADS_DB" "SELECT cat_id, Category.name,
        (SELECT group_concat(name || ':' || position, ' ') FROM
            (SELECT name, position FROM RunItem WHERE RunItem.cat_id = Category.cat_id ORDER BY position))
        FROM Category ORDER BY position")" "categories and their run items"
e2e_pass
