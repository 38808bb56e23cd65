#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One instance per executable file: two copies of the program in different folders both run, each
# with its own window and tray icon; a second start of one copy goes to that copy only.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/app_lib.sh"
e2e_begin

mkdir -p one two
first_copy=$(app_copy_program "$E2E_WORK/copy-one")
second_copy=$(app_copy_program "$E2E_WORK/copy-two")
e2e_spawn first --cwd one "$first_copy"
e2e_wait_tray_icon first 30 >/dev/null || e2e_fail "the first copy did not start"
e2e_spawn second --cwd two "$second_copy"
e2e_wait_tray_icon second 30 >/dev/null || e2e_fail "the second copy did not start beside the first"
# shellcheck disable=SC2016 # expanded by eval at each try
xs_wait_until "$(e2e_timeout 10)" eval '(($(e2e_windows Pexo | wc -l) == 2))' || e2e_fail "not two windows: $(e2e_windows Pexo | wc -l)"

e2e_spawn again --cwd two "$second_copy"
e2e_assert_eq 0 "$(e2e_wait_exit again 15)" "exit code of a second start of the second copy"
e2e_assert_eq 2 "$(e2e_tray_icons | wc -l)" "docked tray icons"
e2e_screenshot final >/dev/null

e2e_assert_eq 0 "$(app_quit first)" "exit code of the first copy"
e2e_assert_eq 0 "$(app_quit second)" "exit code of the second copy"
[[ -f one/Pexo.sqlite && -f two/Pexo.sqlite ]] || e2e_fail "each copy keeps its catalogue in its own folder"
e2e_pass
