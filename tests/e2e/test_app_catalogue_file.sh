#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# --export and --import of the real program. With no Pexo running they work on the catalogue of the
# current folder without a window, a tray icon or a display: the export of one catalogue imported into
# an empty folder gives the same categories, items, order and icon bytes; a file that is not a
# catalogue is refused with exit code 1 and changes nothing. With a Pexo running, a start from another
# folder hands both to it (the file name taken relative to the start's folder), and what it imported is
# in its catalogue.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/app_lib.sh"
e2e_begin

mkdir source target elsewhere
"$(e2e_helper make_catalogue)" "$E2E_WORK/source" 3 4 || e2e_fail "could not make a catalogue"
work=$(pwd -P)
runtime_before=$(ls -A "$XDG_RUNTIME_DIR")

# pexo_offline NAME FOLDER ARGS...: the program in FOLDER with no display to connect to.
pexo_offline() {
    local name=$1 folder=$2
    shift 2
    e2e_spawn "$name" --cwd "$folder" env -u DISPLAY -u WAYLAND_DISPLAY "$PEXO_BIN" "$@"
}

# Every item of a catalogue in the order shown: category, its place, the item's place and every
# column but the keys.
catalogue_rows() {
    e2e_sql "$1" "SELECT c.name, c.position, r.position, r.name, r.filePath, quote(r.arguments),
                         quote(r.workingDirectory), r.iconPath, hex(r.iconData)
                  FROM RunItem r JOIN Category c ON c.cat_id = r.cat_id
                  ORDER BY c.position, c.cat_id, r.position, r.ri_id"
}

pexo_offline export source --export ../cat.json
e2e_assert_eq 0 "$(e2e_wait_exit export 30)" "exit code of --export with nothing running"
e2e_assert_eq "Exported the catalogue to $work/cat.json." "$(cat "$(e2e_out export)")" "what --export printed"
e2e_assert_eq 3 "$(jq '.categories | length' cat.json)" "categories exported"
e2e_assert_eq 12 "$(jq '[.categories[].runItems[]] | length' cat.json)" "items exported"

pexo_offline import target --import "$work/cat.json"
e2e_assert_eq 0 "$(e2e_wait_exit import 30)" "exit code of --import with nothing running"
e2e_assert_eq "Imported $work/cat.json." "$(cat "$(e2e_out import)")" "what --import printed"
expected=$(catalogue_rows source/Pexo.sqlite)
[[ $(wc -l <<<"$expected") == 12 ]] || e2e_fail "the source catalogue holds: $expected"
e2e_assert_eq "$expected" "$(catalogue_rows target/Pexo.sqlite)" "the imported catalogue"

# A file that is not a catalogue: refused, the catalogue untouched.
echo 'not JSON' >broken.json
before=$(sha256sum target/Pexo.sqlite)
pexo_offline broken target --import ../broken.json
e2e_assert_eq 1 "$(e2e_wait_exit broken 30)" "exit code of --import of a broken file"
grep -q '^pexo: ' "$(e2e_err broken)" || e2e_fail "no reason given: $(cat "$(e2e_err broken)")"
e2e_assert_eq "$before" "$(sha256sum target/Pexo.sqlite)" "the catalogue after a refused import"

e2e_assert_eq "" "$(e2e_windows Pexo)" "windows shown without a running Pexo"
e2e_assert_eq 0 "$(e2e_tray_icons | wc -l)" "tray icons docked without a running Pexo"
e2e_assert_eq "$runtime_before" "$(ls -A "$XDG_RUNTIME_DIR")" "files left in the runtime folder"

# A running Pexo does the work for a start in another folder.
e2e_spawn pexo --cwd target "$PEXO_BIN"
e2e_wait_window Pexo 30 >/dev/null || e2e_fail "Pexo showed no window"
e2e_spawn import-running --cwd elsewhere "$PEXO_BIN" --import ../cat.json
e2e_assert_eq 0 "$(e2e_wait_exit import-running 30)" "exit code of --import handed over"
e2e_assert_eq "Imported $work/cat.json." "$(cat "$(e2e_out import-running)")" "what the handed-over --import printed"
e2e_spawn export-running --cwd elsewhere "$PEXO_BIN" --export again.json
e2e_assert_eq 0 "$(e2e_wait_exit export-running 30)" "exit code of --export handed over"
e2e_assert_eq 6 "$(jq '.categories | length' elsewhere/again.json)" "categories the running Pexo exported"
e2e_assert_eq "" "$(find elsewhere -mindepth 1 -maxdepth 1 ! -name again.json -printf '%f\n')" "files the starts left in their folder"

e2e_spawn quit "$PEXO_BIN" --quit
e2e_assert_eq 0 "$(e2e_wait_exit quit 30)" "exit code of --quit"
e2e_assert_eq 0 "$(e2e_wait_exit pexo 10)" "exit code of the instance"
e2e_assert_eq 6 "$(e2e_sql target/Pexo.sqlite 'SELECT count(*) FROM Category')" "categories after the second import"
e2e_assert_eq 24 "$(e2e_sql target/Pexo.sqlite 'SELECT count(*) FROM RunItem')" "items after the second import"
e2e_pass
