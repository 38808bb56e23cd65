#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's command line: --help and --version print and create nothing, not even in the runtime
# folder; --quit with nothing running does nothing; --toggle starts Pexo when none runs, then hides
# its shown and active window and shows it again; --show reaches it from any folder without loading
# a GUI library; --quit ends it with exit code 0 after saving its settings, and returns once it is
# gone. A start program whose instance program is missing says so.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/app_lib.sh"
e2e_begin

runtime_files() {
    ls -A "$XDG_RUNTIME_DIR"
}
runtime_before=$(runtime_files)

e2e_spawn help "$PEXO_BIN" --help
e2e_assert_eq 0 "$(e2e_wait_exit help)" "exit code of --help"
grep -q -- '--toggle' "$(e2e_out help)" || e2e_fail "--help does not name --toggle: $(cat "$(e2e_out help)")"
e2e_spawn version "$PEXO_BIN" --version
e2e_assert_eq 0 "$(e2e_wait_exit version)" "exit code of --version"
grep -Eqx 'pexo [0-9]+\.[0-9]+\.[0-9]+' "$(e2e_out version)" || e2e_fail "--version printed: $(cat "$(e2e_out version)")"
e2e_spawn quit-alone "$PEXO_BIN" --quit
e2e_assert_eq 0 "$(e2e_wait_exit quit-alone)" "exit code of --quit with nothing running"
e2e_spawn wrong "$PEXO_BIN" --frobnicate
e2e_assert_eq 1 "$(e2e_wait_exit wrong)" "exit code of an unknown option"
grep -q "Unknown option 'frobnicate'" "$(e2e_err wrong)" || e2e_fail "no word about the unknown option"

e2e_assert_eq "" "$(ls -A)" "files in the working folder after --help, --version, --quit"
e2e_assert_eq "$runtime_before" "$(runtime_files)" "files in the runtime folder after --help, --version, --quit"
e2e_assert_eq "" "$(e2e_windows Pexo)" "windows shown"
e2e_assert_eq 0 "$(e2e_tray_icons | wc -l)" "tray icons docked"

mkdir lone
cp "$PEXO_BIN" lone/pexo
e2e_spawn lone --cwd lone "$E2E_WORK/lone/pexo"
e2e_assert_eq 1 "$(e2e_wait_exit lone 15)" "exit code of a start program without its instance program"
grep -q "^pexo: cannot start .*/libexec/pexo/pexo: No such file or directory" "$(e2e_err lone)" ||
    e2e_fail "no word about the missing instance program: $(cat "$(e2e_err lone)")"
e2e_assert_eq "pexo" "$(ls -A lone)" "files in the folder of the lone start program"
rm -r lone

# --toggle with nothing running starts Pexo, shown and active.
e2e_spawn pexo "$PEXO_BIN" --toggle
window=$(e2e_wait_window Pexo 30) || e2e_fail "--toggle with nothing running did not start Pexo"
e2e_wait_tray_icon pexo 30 >/dev/null || e2e_fail "no tray icon"
# shellcheck disable=SC2016 # expanded by eval at each try
xs_wait_until "$(e2e_timeout 10)" eval '[[ $(e2e_active_window) == "$window" ]]' || e2e_fail "the window is not active"

# toggle NAME: a --toggle that ends with exit code 0.
toggle() {
    e2e_spawn "$1" "$PEXO_BIN" --toggle
    e2e_assert_eq 0 "$(e2e_wait_exit "$1" 15)" "exit code of --toggle ($1)"
}
toggle hide
e2e_wait_no_window Pexo || e2e_fail "--toggle did not hide the shown and active window"
toggle show
e2e_wait_window Pexo >/dev/null || e2e_fail "the second --toggle did not show the window"
e2e_assert_eq "$window" "$(e2e_windows Pexo)" "windows named Pexo (the first one, shown again)"
# shellcheck disable=SC2016 # expanded by eval at each try
xs_wait_until "$(e2e_timeout 10)" eval '[[ $(e2e_active_window) == "$window" ]]' || e2e_fail "the shown window is not active"

# Shown but not active (another window has the focus): --toggle brings it to the front.
e2e_spawn other xmessage -title Other "another program"
other=$(e2e_wait_window Other) || e2e_fail "the other window never appeared"
xdotool windowactivate --sync "$other" >/dev/null 2>&1 || true
# shellcheck disable=SC2016 # expanded by eval at each try
xs_wait_until "$(e2e_timeout 10)" eval '[[ $(e2e_active_window) == "$other" ]]' || e2e_fail "the other window did not get the focus"
toggle front
# shellcheck disable=SC2016 # expanded by eval at each try
xs_wait_until "$(e2e_timeout 10)" eval '[[ $(e2e_active_window) == "$window" ]]' ||
    e2e_fail "--toggle of a shown window without the focus did not activate it"
e2e_assert_eq "$window" "$(e2e_windows Pexo)" "windows named Pexo after the third --toggle"

# --show from another folder reaches the same instance and leaves that folder alone. It is over
# before any GUI library is loaded (the dynamic linker tells what it loads).
app_close "$window" || e2e_fail "could not close the window"
mkdir elsewhere
e2e_spawn show --cwd elsewhere env LD_DEBUG=libs "$PEXO_BIN" --show
e2e_assert_eq 0 "$(e2e_wait_exit show 15)" "exit code of --show"
grep -q 'find library=libQt6Core' "$(e2e_err show)" || e2e_fail "the dynamic linker told nothing"
! grep -E 'find library=lib(Qt6Gui|Qt6Widgets|X11|xcb)\.' "$(e2e_err show)" ||
    e2e_fail "--show loaded a GUI library"
e2e_wait_window Pexo >/dev/null || e2e_fail "--show did not bring the window back"
e2e_assert_eq "" "$(ls -A elsewhere)" "files in the other folder"
e2e_assert_eq 1 "$(e2e_tray_icons | wc -l)" "tray icons docked"

# --quit: the normal quit, settings saved; it returns once the instance has gone.
[[ ! -e config.ini ]] || e2e_fail "config.ini written before the quit"
e2e_spawn quit "$PEXO_BIN" --quit
e2e_assert_eq 0 "$(e2e_wait_exit quit 30)" "exit code of --quit"
e2e_assert_eq 0 "$(e2e_wait_exit pexo 10)" "exit code of the instance after --quit"
grep -Eq '^geometry="?@ByteArray\(' config.ini || e2e_fail "--quit did not save the settings: $(cat config.ini 2>&1)"
e2e_assert_eq "$runtime_before" "$(runtime_files)" "files in the runtime folder after the quit"
# shellcheck disable=SC2016 # expanded by eval at each try
xs_wait_until 5 eval '[[ -z $(e2e_tray_icons) ]]' || e2e_fail "the tray icon stayed after --quit"
e2e_pass
