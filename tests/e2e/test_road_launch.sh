#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Launching: a double click on an icon starts its run item (under the platform's default style a
# single click only selects): a program with its stored arguments in its stored working folder, a
# document through the desktop's opener (xdg-open, given the document's path). An item whose file has
# been deleted starts nothing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin
source "$(dirname "${BASH_SOURCE[0]}")/roads.sh"

files=$E2E_WORK/files
marker=$E2E_WORK/marker
mkdir -p "$files" "$files/work folder" "$E2E_WORK/bin"
# Every start leaves one line in the marker: where it ran and each argument in brackets.
cat >"$files/tool.sh" <<EOF
#!/bin/sh
line="\$(pwd)|"
for argument; do line="\$line[\$argument]"; done
echo "\$line" >>'$marker'
EOF
chmod +x "$files/tool.sh"
cp "$files/tool.sh" "$files/gone.sh"
echo "meeting notes" >"$files/notes.txt"
# The desktop's opener, as QDesktopServices finds it on PATH.
cat >"$E2E_WORK/bin/xdg-open" <<EOF
#!/bin/sh
echo "xdg-open \$*" >>'$marker'
EOF
chmod +x "$E2E_WORK/bin/xdg-open"

roads_catalogue "
INSERT INTO Category (position, name) VALUES (0, 'Tools');
$(roads_item 1 0 Tool "$files/tool.sh" 'one "two three"' "$files/work folder" ff0000)
$(roads_item 1 1 Notes "$files/notes.txt" '' "$files" 00c000)
$(roads_item 1 2 Gone "$files/gone.sh" 'gone' "$files" 0000ff)"

roads_start env PATH="$E2E_WORK/bin:$PATH"
roads_wait_icons ff0000 00c000 0000ff
# The user deletes a file while Pexo shows its icon.
rm "$files/gone.sh"

# A single click selects; under this style it does not activate.
roads_click "${ICON_X[ff0000]}" "${ICON_Y[ff0000]}" 1
roads_click "${ICON_X[0000ff]}" "${ICON_Y[0000ff]}" double
roads_click "${ICON_X[00c000]}" "${ICON_Y[00c000]}" double
e2e_wait_grep "$marker" '^xdg-open ' 30 || e2e_fail "the document was not opened"
roads_click "${ICON_X[ff0000]}" "${ICON_Y[ff0000]}" double
e2e_wait_grep "$marker" '\|' 30 || e2e_fail "the program was not started"
e2e_running pexo || e2e_fail "Pexo ended"

e2e_screenshot final >/dev/null
roads_quit
# Only the two double clicks on existing files started something, each once and in order; the
# selection click and the deleted file started nothing.
e2e_assert_eq "xdg-open $files/notes.txt
$files/work folder|[one][two three]" "$(cat "$marker")" "what was started"
e2e_pass
