#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The single-instance channel survives a same-user process that opens a thousand connections while
# Pexo can open only a few more files: the excess is dropped, a start meanwhile either reaches Pexo
# or says that it did not (exit code 1, never a silent 0), and once the flood is over a start shows
# the window again.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/app_lib.sh"
e2e_begin

app_start pexo || e2e_fail "Pexo showed no window"
window=$APP_WINDOW
pid=$(e2e_pid pexo)
app_close "$window" || e2e_fail "could not close the window"

# Pexo may open eight more files: the limit bounds descriptor numbers, so it goes just above the
# eighth number that is free now.
declare -A open_fds=()
for fd in /proc/"$pid"/fd/*; do
    open_fds[${fd##*/}]=1
done
limit=0 free=0
while ((free < 8)); do
    [[ -n ${open_fds[$limit]:-} ]] || free=$((free + 1))
    limit=$((limit + 1))
done
prlimit --pid "$pid" --nofile=$limit:$limit || e2e_fail "could not lower Pexo's file limit"
socket=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'pexo-*.socket' ! -name 'pexo-catalogue-*')

e2e_spawn flood "$(e2e_helper socket_flood)" "$socket" 1000
e2e_wait_grep "$(e2e_out flood)" '^open [0-9]+$' 30 || e2e_fail "the flood did not connect"
echo "flood: $(cat "$(e2e_out flood)")"
e2e_wait_grep "$(e2e_err pexo)" 'Out of file descriptors: dropping connections' 30 ||
    e2e_fail "Pexo never ran out of descriptors"

e2e_spawn during "$PEXO_BIN" --show
status=$(e2e_wait_exit during 30) || e2e_fail "a start during the flood did not end"
echo "start during the flood: exit code $status"
if ((status == 0)); then
    e2e_wait_window Pexo >/dev/null || e2e_fail "a start during the flood reported success but the window stayed hidden"
    app_close "$window" || e2e_fail "could not close the window again"
else
    e2e_assert_eq 1 "$status" "exit code of a start that did not get through"
    grep -q 'did not answer' "$(e2e_err during)" || e2e_fail "no word why the start failed: $(cat "$(e2e_err during)")"
    e2e_assert_eq "" "$(e2e_windows Pexo)" "windows shown by a start that failed"
fi

e2e_kill flood
e2e_wait_exit flood >/dev/null || true
e2e_spawn after "$PEXO_BIN" --show
e2e_assert_eq 0 "$(e2e_wait_exit after 30)" "exit code of a start after the flood"
e2e_wait_window Pexo >/dev/null || e2e_fail "the start after the flood did not show the window"
e2e_assert_eq "$window" "$(e2e_windows Pexo)" "windows named Pexo"
e2e_assert_eq 0 "$(app_quit pexo)" "exit code of Pexo"
e2e_pass
