#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Categories: the tool bar's add button asks for a name and adds the category as the last row, open
# (a cancelled dialog adds nothing); the category row's context menu renames a category, and deletes
# one together with its run items.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin
source "$(dirname "${BASH_SOURCE[0]}")/roads.sh"

roads_catalogue "
INSERT INTO Category (position, name) VALUES (0, 'Tools'), (1, 'Games');
$(roads_item 1 0 Alpha /bin/true '' /tmp ff0000)
$(roads_item 1 1 Beta /bin/true '' /tmp 00c000)
$(roads_item 2 0 Delta /bin/true '' /tmp ffc000)"
roads_start
roads_wait_icons ff0000 00c000 ffc000
roads_wait_layout 2

categories='SELECT group_concat(cat_id || ":" || position || ":" || name, " ") FROM
    (SELECT * FROM Category ORDER BY position)'

read -r add_x add_y < <(roads_toolbar_button 0) || e2e_fail "no add button in the tool bar"
roads_click "$add_x" "$add_y" 1
roads_wait_dialog "Add a new Category"
xdotool type --delay 30 "Never"
xdotool key Escape
e2e_wait_no_window "Add a new Category" 30 || e2e_fail "the dialog stayed open after Escape"
roads_click "$add_x" "$add_y" 1
roads_wait_dialog "Add a new Category"
xdotool type --delay 30 "Office"
xdotool key Return
roads_wait_sql "$categories" "1:0:Tools 2:1:Games 3:2:Office" "categories after adding one"
# The new category is the last row, and open: its (empty) grid shows below it.
roads_wait_layout 3

# category_menu N ENTRY: right-click the N-th category's row and choose an entry of its menu by the
# keyboard (1: the first entry).
category_menu() {
    roads_click $(((CLIENT_LEFT + CLIENT_RIGHT) / 2)) "${CATEGORY_Y[$1]}" 3
    roads_wait_menu
    local i
    for ((i = 0; i < $2; i++)); do
        xdotool key Down
    done
    xdotool key Return
}

category_menu 1 1 # Rename
roads_wait_dialog "Rename Category"
roads_type "Fun"
xdotool key Return
roads_wait_sql "$categories" "1:0:Tools 2:1:Fun 3:2:Office" "categories after renaming Games"

category_menu 0 2 # Delete
roads_wait_sql "$categories" "2:0:Fun 3:1:Office" "categories after deleting Tools"
roads_wait_layout 2
roads_wait_gone ff0000 00c000
roads_wait_icons ffc000
e2e_screenshot final >/dev/null
roads_quit

e2e_assert_eq "2|0|Fun
3|1|Office" "$(e2e_sql "$ROADS_DB" 'SELECT * FROM Category ORDER BY cat_id')" "categories"
e2e_assert_eq "2|0|Delta" "$(e2e_sql "$ROADS_DB" 'SELECT cat_id, position, name FROM RunItem')" "run items"
# Both categories left are saved as open, the new one included.
e2e_assert_eq '1\id=2 1\isExpanded=true 2\id=3 2\isExpanded=true size=2' \
    "$(grep -E '^[0-9]+\\|^size=' config.ini | tr '\n' ' ' | sed 's/ $//')" "open categories in config.ini"
e2e_pass
