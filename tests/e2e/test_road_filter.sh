#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Filtering: a wildcard pattern typed into the filter field narrows every grid to the items whose names
# match it anywhere, case-insensitively, with "*" standing for any run of characters, "/" included.
# The field's clear button empties it and every item shows again. Filtering stores nothing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin
source "$(dirname "${BASH_SOURCE[0]}")/roads.sh"

roads_catalogue "
INSERT INTO Category (position, name) VALUES (0, 'Tools'), (1, 'Games');
$(roads_item 1 0 Alpha /bin/true '' /tmp ff0000)
$(roads_item 1 1 Beta /bin/true '' /tmp 00c000)
$(roads_item 1 2 sketching /bin/true '' /tmp 0000ff)
$(roads_item 2 0 Delta /bin/true '' /tmp ffc000)
$(roads_item 2 1 Sim/Galaxy /bin/true '' /tmp ff00ff)"
before=$(e2e_sql "$ROADS_DB" 'SELECT * FROM RunItem ORDER BY ri_id')
roads_start
roads_wait_icons ff0000 00c000 0000ff ffc000 ff00ff
roads_wait_layout 2

# clear_button: the filter field's clear button, shown while the field holds text, is the picture at
# the field's right end; prints its middle as "X Y".
clear_button() {
    local a b c left='' right=''
    while read -r a b c; do
        [[ $c == ffffff ]] && continue
        left=${left:-$a} right=$b
    done < <("$ROADS_PROBE" row "$FILTER_Y" $((CLIENT_RIGHT - 40)) $((CLIENT_RIGHT - 3)))
    [[ -n $left ]] && echo "$(((left + right) / 2)) $FILTER_Y"
}

# shown_first COLOUR CATEGORY: the icon shows in the first cell of that category's grid (the first match
# of a filter is the selected icon, so it may be tinted).
shown_first() {
    read -r x y < <(roads_cell "$2" 0)
    roads_near "$1" "$x" "$y"
}

[[ -z $(clear_button) ]] || e2e_fail "the clear button shows while the field is empty"
roads_click $(((CLIENT_LEFT + CLIENT_RIGHT) / 2)) "$FILTER_Y" 1
xdotool type --delay 30 "S*G"
roads_wait_gone ff0000 00c000 ffc000
xs_wait_until "$(e2e_timeout 30)" shown_first 0000ff 0 || e2e_fail "sketching is not shown first in Tools"
xs_wait_until "$(e2e_timeout 30)" shown_first ff00ff 1 || e2e_fail "Sim/Galaxy is not shown first in Games"
e2e_screenshot filtered >/dev/null

# shellcheck disable=SC2016 # expanded by eval at each try
xs_wait_until "$(e2e_timeout 10)" eval '[[ -n $(clear_button) ]]' || e2e_fail "no clear button"
read -r x y < <(clear_button)
roads_click "$x" "$y" 1
roads_wait_icons ff0000 00c000 0000ff ffc000 ff00ff
# shellcheck disable=SC2016 # expanded by eval at each try
xs_wait_until "$(e2e_timeout 10)" eval '[[ -z $(clear_button) ]]' || e2e_fail "the clear button stays"
if ! shown_first ff0000 0 || ! shown_first ffc000 1; then
    e2e_fail "the grids do not show their first items first"
fi
e2e_screenshot final >/dev/null
roads_quit

e2e_assert_eq "$before" "$(e2e_sql "$ROADS_DB" 'SELECT * FROM RunItem ORDER BY ri_id')" "run items"
e2e_pass
