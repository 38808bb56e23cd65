#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Files in the working folder that are not what the program expects never keep its window from
# coming up: a FIFO named config.ini (opening it would wait for a writer for ever), a FIFO named
# Pexo.sqlite (the catalogue is then unavailable, and the window says so), and a catalogue in a
# read-only folder, which is shown read-only and left byte for byte as it was.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/app_lib.sh"
e2e_begin

# 1. config.ini is a FIFO: the window comes up; quitting writes a settings file in its place.
mkfifo config.ini
app_start pexo || e2e_fail "a FIFO named config.ini kept the window from showing"
e2e_assert_eq 0 "$(app_quit pexo)" "exit code after a right click"
[[ -f config.ini && ! -p config.ini ]] || e2e_fail "config.ini was not replaced by a settings file"
grep -q '^\[categories\]' config.ini || e2e_fail "config.ini holds no settings: $(head -c 200 config.ini)"

# 2. Pexo.sqlite is a FIFO: the window comes up and names the reason; the FIFO is left alone.
mkdir fifo
mkfifo fifo/Pexo.sqlite
app_start pexo-fifo --cwd "$E2E_WORK/fifo" || e2e_fail "a FIFO named Pexo.sqlite kept the window from showing"
e2e_screenshot catalogue-fifo >/dev/null
grep -q "Fatal Error: Can't open required Database." "$(e2e_err pexo-fifo)" ||
    e2e_fail "no fatal line on the error output: $(cat "$(e2e_err pexo-fifo)")"
grep -q "Pexo.sqlite is not a regular file" "$(e2e_err pexo-fifo)" ||
    e2e_fail "the reason is not given: $(cat "$(e2e_err pexo-fifo)")"
e2e_assert_eq 0 "$(app_quit pexo-fifo)" "exit code after a right click"
[[ -p fifo/Pexo.sqlite ]] || e2e_fail "the FIFO was replaced"

# 3. A catalogue in a folder the program may not write (root is held to the permission bits here by
# dropping the capabilities that override them): it is shown, nothing is written. (What the window
# shows of it is checked through the program itself in qt/tst_readonlycatalogue.cpp.)
mkdir readonly
"$(e2e_helper make_catalogue)" readonly 3 20 >/dev/null || e2e_fail "could not write the catalogue"
chmod 0555 readonly
before=$(cd readonly && ls -A && sha256sum Pexo.sqlite)
as_user=()
if [[ $(id -u) == 0 ]]; then
    # shellcheck disable=SC2054 # setpriv takes the capabilities as one comma-separated list
    as_user=(setpriv --bounding-set -dac_override,-dac_read_search,-fowner --inh-caps -all)
fi
app_start pexo-readonly --cwd "$E2E_WORK/readonly" "${as_user[@]}" ||
    e2e_fail "a read-only catalogue kept the window from showing"
e2e_screenshot catalogue-readonly >/dev/null
e2e_wait_grep "$(e2e_err pexo-readonly)" "is read-only" ||
    e2e_fail "the program did not say the catalogue is read-only: $(cat "$(e2e_err pexo-readonly)")"
e2e_assert_eq 0 "$(app_quit pexo-readonly)" "exit code after a right click"
chmod 0755 readonly
after=$(cd readonly && ls -A && sha256sum Pexo.sqlite)
e2e_assert_eq "$before" "$after" "the read-only folder's files"
e2e_pass
