#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Desktop integration: the install target puts the program, its desktop starter, a menu entry, an
# autostart entry, the application icon in hicolor's sizes and as SVG, the manual page and AppStream
# metadata under the prefix; both entries are valid desktop entries, the metadata validates, and the
# window offers the window manager its icon in every embedded size. Started the way the menu entry does, Pexo keeps its catalogue in the user's data
# folder (made on the first start, private to the user); started from a terminal, in the terminal's
# folder.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin

prefix=$E2E_WORK/prefix
cmake --install "$PEXO_BUILD_DIR" --prefix "$prefix" >install.log 2>&1 || {
    cat install.log >&2
    e2e_fail "cmake --install failed"
}

for file in bin/pexo libexec/pexo/pexo libexec/pexo/pexo-desktop-start; do
    [[ -f $prefix/$file && -x $prefix/$file ]] || e2e_fail "$file is not installed as a program"
done
for file in share/applications/pexo.desktop share/pexo/autostart/pexo.desktop; do
    [[ -f $prefix/$file ]] || e2e_fail "$file is not installed"
    desktop-file-validate "$prefix/$file" >validate.log 2>&1 || {
        cat validate.log >&2
        e2e_fail "$file is not a valid desktop entry"
    }
done
for size in 16 22 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x$size/apps/pexo.png
    [[ -f $icon ]] || e2e_fail "no $size x $size icon"
    [[ $(file -b "$icon") == "PNG image data, $size x $size,"* ]] ||
        e2e_fail "$icon is not a $size x $size PNG: $(file -b "$icon")"
done
[[ $(file -b "$prefix/share/icons/hicolor/scalable/apps/pexo.svg") == SVG* ]] || e2e_fail "no scalable icon"
[[ -f $prefix/share/man/man1/pexo.1.gz ]] || e2e_fail "no manual page"
metainfo=$prefix/share/metainfo/org.example.pexo.metainfo.xml
[[ -f $metainfo ]] || e2e_fail "no AppStream metadata"
appstreamcli validate --no-net "$metainfo" >validate.log 2>&1 || {
    cat validate.log >&2
    e2e_fail "the AppStream metadata does not validate"
}

# entry_key FILE KEY: the value of KEY in the [Desktop Entry] group.
entry_key() {
    sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$2"'=//p}' "$1"
}
menu_entry=$prefix/share/applications/pexo.desktop
e2e_assert_eq pexo "$(entry_key "$menu_entry" Icon)" "icon of the menu entry"
e2e_assert_eq "$(entry_key "$menu_entry" Exec)" "$(entry_key "$prefix/share/pexo/autostart/pexo.desktop" Exec)" \
    "the autostart entry's command"
exec_line=$(entry_key "$menu_entry" Exec)
e2e_assert_eq "$prefix/libexec/pexo/pexo-desktop-start" "$exec_line" "command of the menu entry"

# listing FOLDER: the names in a folder, in byte order, on one line.
listing() {
    find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort | paste -sd' ' -
}

# The first start from the menu: the data folder does not exist yet.
data_home=$E2E_WORK/data
elsewhere=$E2E_WORK/elsewhere
terminal=$E2E_WORK/terminal
mkdir -p "$elsewhere" "$terminal"
e2e_spawn menu --cwd "$elsewhere" env XDG_DATA_HOME="$data_home" "$exec_line"
e2e_wait_window Pexo 60 >/dev/null || e2e_fail "Pexo started from the menu shows no window"
tray=$(e2e_wait_tray_icon menu 60) || e2e_fail "Pexo started from the menu has no tray icon"
[[ -d $data_home/pexo ]] || e2e_fail "no data folder $data_home/pexo"
e2e_assert_eq 700 "$(stat -c %a "$data_home/pexo")" "permissions of the data folder"
e2e_click_tray "$tray" 3
e2e_assert_eq 0 "$(e2e_wait_exit menu 60)" "exit code of Pexo started from the menu"
e2e_assert_eq "Pexo.sqlite config.ini" "$(listing "$data_home/pexo")" "files in the data folder"
e2e_assert_eq "" "$(listing "$elsewhere")" "files left in the folder the menu started from"
sqlite3 "$data_home/pexo/Pexo.sqlite" "INSERT INTO Category (position, name) VALUES (0, 'From the menu')"

# From a terminal: the terminal's folder, with a catalogue of its own.
e2e_spawn terminal --cwd "$terminal" env XDG_DATA_HOME="$data_home" "$prefix/bin/pexo"
e2e_wait_window Pexo 60 >/dev/null || e2e_fail "Pexo started from a terminal shows no window"
# The main window, not the tray icon's window "pexo" (the search ignores letter case).
window=
for candidate in $(xdotool search --onlyvisible --name '^Pexo$'); do
    [[ $(xprop -id "$candidate" WM_NAME) == *' = "Pexo"' ]] && window=$candidate
done
[[ -n $window ]] || e2e_fail "no window named exactly Pexo"
# The window manager gets the application icon in every size, up to twice the 64 pixels of a
# large task bar icon, so that it never enlarges a small one on a dense screen.
icon_sizes=$(xprop -id "$window" _NET_WM_ICON | grep -ao 'Icon ([0-9]* x [0-9]*)' | tr -dc '0-9x\n' | sort -n | paste -sd' ' -)
e2e_assert_eq "16x16 22x22 24x24 32x32 48x48 64x64 128x128" "$icon_sizes" "sizes of the window's icon"
tray=$(e2e_wait_tray_icon terminal 60) || e2e_fail "Pexo started from a terminal has no tray icon"
e2e_screenshot final >/dev/null
e2e_click_tray "$tray" 3
e2e_assert_eq 0 "$(e2e_wait_exit terminal 60)" "exit code of Pexo started from a terminal"
e2e_assert_eq "Pexo.sqlite config.ini" "$(listing "$terminal")" "files in the terminal's folder"
e2e_assert_eq 0 "$(e2e_sql "$terminal/Pexo.sqlite" 'SELECT count(*) FROM Category')" \
    "categories of the terminal's catalogue"
e2e_assert_eq "From the menu" "$(e2e_sql "$data_home/pexo/Pexo.sqlite" 'SELECT name FROM Category')" \
    "categories of the data folder's catalogue"
e2e_pass
