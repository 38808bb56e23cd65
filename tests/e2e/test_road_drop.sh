#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Adding by dropping files: files dragged from another program (a real XDND drag of "text/uri-list")
# and dropped onto a category's icon grid become run items of that category, one per readable file, in
# the order of the drag: a program, a document, a picture (its own icon), a desktop entry and a Windows
# shortcut (target, arguments, working folder and icon from the shortcut); a broken shortcut adds
# nothing. Over a category's row the tree refuses the drag, so nothing is dropped there.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin
source "$(dirname "${BASH_SOURCE[0]}")/roads.sh"

files=$E2E_WORK/files
mkdir -p "$files/wd"
printf '#!/bin/sh\nexit 0\n' >"$files/tool.sh"
chmod +x "$files/tool.sh"
echo "meeting notes" >"$files/notes.txt"
cp "$(roads_icon ffff00)" "$files/photo.png"
cp "$(roads_icon ff8000)" "$files/entry-icon.png"
cat >"$files/entry.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Entry Name
Exec=/bin/echo --flag %f
Path=$files/wd
Icon=$files/entry-icon.png
EOF
shortcuts=$E2E_SOURCE_DIR/tests/data/shortcuts
cp "$shortcuts/arguments.lnk" "$shortcuts/truncated.lnk" "$files/"

roads_catalogue "
INSERT INTO Category (position, name) VALUES (0, 'Inbox'), (1, 'Other');
$(roads_item 1 0 Keep /bin/true '' /tmp ff00ff)
$(roads_item 2 0 Elsewhere /bin/true '' /tmp 00ffff)"
roads_start
roads_wait_icons ff00ff 00ffff
roads_wait_layout 2

# drag_files NAME FILE...: start a drag of the files from a helper window of their own (out of Pexo's
# way), and move it over the Inbox grid, where it must be accepted.
drag_files() {
    local name=$1 window
    shift
    e2e_spawn "$name" --cwd "$files" "$(e2e_helper file_drag)" --title "$name" "$@"
    e2e_wait_grep "$(e2e_out "$name")" '^ready$' 30 || e2e_fail "$name did not start"
    window=$(e2e_wait_window "$name" 30) || e2e_fail "$name shows no window"
    xdotool windowmove --sync "$window" 20 20
    read -r x y < <(roads_cell 0 3)
    xdotool mousemove --window "$window" 60 40 mousedown 1 sleep 0.1 mousemove --window "$window" 80 45 \
        sleep 0.1 mousemove $((x - 20)) $((y - 10)) sleep 0.1 mousemove "$x" "$y"
    e2e_wait_grep "$(e2e_out "$name")" '^drag action: copy$' 30 ||
        e2e_fail "the grid did not accept the files of $name"
}

# Over the category's row the drag is refused; released there, nothing is dropped.
drag_files refused tool.sh
xdotool mousemove $((CLIENT_LEFT + 150)) "${CATEGORY_Y[0]}" sleep 0.1 \
    mousemove $((CLIENT_LEFT + 152)) "${CATEGORY_Y[0]}"
e2e_wait_grep "$(e2e_out refused)" '^drag action: none$' 30 || e2e_fail "the category row accepted the files"
xdotool mouseup 1
e2e_wait_grep "$(e2e_out refused)" '^drag ended: none$' 30 || e2e_fail "the refused drag did not end"

drag_files dropped tool.sh notes.txt photo.png entry.desktop truncated.lnk arguments.lnk
xdotool mouseup 1
e2e_wait_grep "$(e2e_out dropped)" '^drag ended: copy$' 30 || e2e_fail "the drop was not accepted"
# The new items show in the Inbox grid, the picture and the desktop entry with their own icons.
roads_wait_sql 'SELECT count(*) FROM RunItem' 7 "run items after the drop"
roads_find ffff00 ff8000 || e2e_fail "the dropped picture and desktop entry show no icons of their own"
e2e_screenshot final >/dev/null
roads_quit

icons=$E2E_WORK/icons
e2e_assert_eq "1|0|Keep|/bin/true||/tmp|$icons/ff00ff.png:0|1
1|1|tool|$files/tool.sh||$files||0
1|2|notes|$files/notes.txt||$files||0
1|3|photo|$files/photo.png||$files|$files/photo.png:0|1
1|4|Entry Name|/bin/echo|--flag|$files/wd|$files/entry-icon.png:0|1
1|5|arguments|C:\\Program Files\\Tööls\\app.exe|--open \"C:\\My Files\\report.txt\" -v|C:\\Users\\Public\\Work Files||0
2|0|Elsewhere|/bin/true||/tmp|$icons/00ffff.png:0|1" \
    "$(e2e_sql "$ROADS_DB" "SELECT cat_id, position, name, filePath, arguments, workingDirectory, iconPath,
            length(iconData) > 0 FROM RunItem ORDER BY cat_id, position")" "run items"
e2e_pass
