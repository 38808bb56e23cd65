#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One catalogue, one program: a second copy of the program (another file, as another build would be)
# started in the folder whose catalogue the first copy holds says so in a message box that names the
# folder and ends with exit code 1; the first copy goes on unaffected and no byte of the catalogue
# changes. Commands of the second copy (--show, --quit) reach the first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/app_lib.sh"
e2e_begin

"$(e2e_helper make_catalogue)" "$E2E_WORK" 3 4 || e2e_fail "could not make a catalogue"
first_copy=$(app_copy_program "$E2E_WORK/one")
second_copy=$(app_copy_program "$E2E_WORK/two")

e2e_spawn first "$first_copy"
window=$(e2e_wait_window Pexo 30) || e2e_fail "the first copy showed no window"
e2e_wait_tray_icon first 30 >/dev/null || e2e_fail "the first copy has no tray icon"

# The folder as the first copy keeps it while it runs: every file, every byte.
folder_state() {
    find . -maxdepth 1 -type f -printf '%f %s\n' | sort
    sha256sum Pexo.sqlite* | sort
}
app_round_trip "$first_copy" || e2e_fail "the first copy did not answer a command"
before=$(folder_state)

started=$(xs_now_us)
e2e_spawn second "$second_copy"
box=$(e2e_wait_window "Catalogue in use" 15) || e2e_fail "the second copy showed no message"
echo "message box shown $((($(xs_now_us) - started) / 1000)) ms after the second start"
folder=$(cd "$E2E_WORK" && pwd -P)
grep -qF "The catalogue in the folder $folder is in use by another Pexo that is running." "$(e2e_err second)" ||
    e2e_fail "the refusal does not name the folder: $(cat "$(e2e_err second)")"
e2e_screenshot catalogue-in-use >/dev/null
xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
xdotool key --clearmodifiers Return
e2e_assert_eq 1 "$(e2e_wait_exit second 15)" "exit code of the refused copy"

e2e_running first || e2e_fail "the first copy ended"
e2e_assert_eq "$window" "$(e2e_windows Pexo)" "windows named Pexo (the first copy's only)"
e2e_assert_eq 1 "$(e2e_tray_icons | wc -l)" "tray icons docked"
e2e_assert_eq "$before" "$(folder_state)" "the working folder and the catalogue's bytes"

# A command of the second copy goes to the first.
app_close "$window" || e2e_fail "could not close the first copy's window"
e2e_spawn show "$second_copy" --show
e2e_assert_eq 0 "$(e2e_wait_exit show 15)" "exit code of the second copy's --show"
e2e_wait_window Pexo >/dev/null || e2e_fail "the second copy's --show did not bring the first copy's window back"
e2e_assert_eq "$window" "$(e2e_windows Pexo)" "windows named Pexo after --show"
e2e_spawn quit "$second_copy" --quit
e2e_assert_eq 0 "$(e2e_wait_exit quit 30)" "exit code of the second copy's --quit"
e2e_assert_eq 0 "$(e2e_wait_exit first 10)" "exit code of the first copy after --quit"
e2e_pass
