#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Editing: a right click on an icon opens "Edit Item" filled from the run item (accepted unchanged, it
# writes the same values back); a changed name, path and icon location are stored and the icon is
# rebuilt from the new location; a cancelled edit stores nothing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin
source "$(dirname "${BASH_SOURCE[0]}")/roads.sh"

icons=$E2E_WORK/icons
# Both programs exist: an item whose file is missing is drawn faded, and its icon would not be found.
mkdir -p "$E2E_WORK/bin"
touch "$E2E_WORK/bin/editor-old" "$E2E_WORK/bin/writer"
roads_catalogue "
INSERT INTO Category (position, name) VALUES (0, 'Tools');
$(roads_item 1 0 Editor "$E2E_WORK/bin/editor-old" '--old' /tmp/old ff0000)
$(roads_item 1 1 Other /bin/true '-x' /tmp 00c000)"
roads_icon 0000ff >/dev/null
roads_start
roads_wait_icons ff0000 00c000

# edit COLOUR: right-click the icon of that colour and wait for the dialog, its name field focused.
edit() {
    roads_click "${ICON_X[$1]}" "${ICON_Y[$1]}" 3
    roads_wait_dialog "Edit Item"
}

edit ff0000
roads_type "Writer"
xdotool key Tab
roads_type "$E2E_WORK/bin/writer"
# From the path past its browse button, the arguments, the working folder and its browse button.
xdotool key Tab Tab Tab Tab Tab
roads_type "$icons/0000ff.png:0"
xdotool key Return
e2e_wait_no_window "Edit Item" 30 || e2e_fail "the dialog stayed open after OK"
# The new icon location gives the item a new icon at once. The grid has the focus back, and its focus
# frame is drawn over the edges of the edited icon: the icon is looked for in its middle.
xs_wait_until "$(e2e_timeout 30)" roads_near 0000ff "${ICON_X[ff0000]}" "${ICON_Y[ff0000]}" ||
    e2e_fail "the edited item does not show its new icon"
ICON_X[0000ff]=${ICON_X[ff0000]} ICON_Y[0000ff]=${ICON_Y[ff0000]}
roads_wait_gone ff0000

edit 0000ff
roads_type "Cancelled"
xdotool key Escape
e2e_wait_no_window "Edit Item" 30 || e2e_fail "the dialog stayed open after Escape"

# OK without a change.
edit 00c000
xdotool key Return
e2e_wait_no_window "Edit Item" 30 || e2e_fail "the dialog stayed open after OK"
e2e_screenshot final >/dev/null
roads_quit

e2e_assert_eq "Writer|$E2E_WORK/bin/writer|--old|/tmp/old|$icons/0000ff.png:0|1
Other|/bin/true|-x|/tmp|$icons/00c000.png:0|1" \
    "$(e2e_sql "$ROADS_DB" "SELECT name, filePath, arguments, workingDirectory, iconPath, length(iconData) > 0
        FROM RunItem ORDER BY position")" "run items"
e2e_pass
