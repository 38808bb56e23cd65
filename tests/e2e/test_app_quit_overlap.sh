#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A start that overlaps the running instance's quit ends with exactly one running Pexo, twenty times
# over. The quit closes the single-instance channel first; the new start then cannot hand over and
# waits until the old process has given up the program's and the catalogue's names, and starts
# afresh. To make the two overlap, the ending process is stopped (SIGSTOP) as soon as its
# channel is gone (when it is caught before its end), the new start is made, and the old one goes on
# a moment later.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/app_lib.sh"
e2e_begin

# A catalogue of some size (5,000 items), so that the quit (settings, compacting, closing) takes a
# moment in which the ending process can be caught: with 1,000 items it was over too soon on a quiet
# machine, and no run overlapped.
"$(e2e_helper make_catalogue)" "$E2E_WORK" 50 100 || e2e_fail "could not make a catalogue"

# running_programs: process ids of every running Pexo (the instance program that the program under
# test becomes) in this test's working folder; other tests may run the same program file at the same
# time in folders of their own.
work=$(pwd -P)
running_programs() {
    local exe pid
    for exe in /proc/[0-9]*/exe; do
        [[ $(readlink "$exe" 2>/dev/null) == "$PEXO_INSTANCE_BIN" ]] || continue
        pid=${exe#/proc/}
        pid=${pid%/exe}
        [[ $(readlink "/proc/$pid/cwd" 2>/dev/null) == "$work" ]] || continue
        xs_alive "$pid" && echo "$pid"
    done
    return 0
}

# process_state PID: the state letter of a process (T: stopped), empty when it is gone.
process_state() {
    local line
    read -r line 2>/dev/null <"/proc/$1/stat" || return 0
    line=${line##*) }
    echo "${line:0:1}"
}

app_start run0 || e2e_fail "the first start showed no window"
socket=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'pexo-*.socket' ! -name 'pexo-catalogue-*')
[[ -S $socket ]] || e2e_fail "no program socket in $XDG_RUNTIME_DIR"
overlapped=0
for run in $(seq 1 20); do
    old=run$((run - 1))
    new=run$run
    pid=$(e2e_pid "$old")
    icon=$(e2e_tray_icon_of "$old") || e2e_fail "run $run: no tray icon of the running instance"
    e2e_click_tray "$icon" 3
    # The quit has begun once the channel is gone. Watched without a pause between looks, so that
    # the process is caught before it ends.
    deadline=$(($(xs_now_us) + $(e2e_timeout 10) * 1000000))
    while [[ -e $socket ]]; do
        now=${EPOCHREALTIME/[.,]/}
        ((10#$now < deadline)) || e2e_fail "run $run: the quit did not close the channel"
    done
    stopped=0
    if kill -STOP "$pid" 2>/dev/null; then
        # The signal takes effect when the process next runs: wait until it shows as stopped or gone.
        for _ in $(seq 1 200); do
            state=$(process_state "$pid")
            [[ $state == T || -z $state || $state == Z ]] && break
            sleep 0.005
        done
        if [[ $state == T ]]; then
            stopped=1 # caught before its end: the new start certainly overlaps it
            overlapped=$((overlapped + 1))
        fi
    fi
    e2e_spawn "$new" "$PEXO_BIN"
    if ((stopped)); then
        sleep 0.3
    fi
    kill -CONT "$pid" 2>/dev/null || true
    e2e_assert_eq 0 "$(e2e_wait_exit "$old" 30)" "run $run: exit code of the ending instance"
    e2e_wait_window Pexo 30 >/dev/null || e2e_fail "run $run: no window after the overlapping start"
    e2e_wait_tray_icon "$new" 30 >/dev/null || e2e_fail "run $run: the new start has no tray icon"
    e2e_assert_eq "$(e2e_pid "$new")" "$(running_programs)" "run $run: running instances"
    e2e_assert_eq 1 "$(e2e_windows Pexo | wc -l)" "run $run: windows named Pexo"
    e2e_assert_eq 1 "$(e2e_tray_icons | wc -l)" "run $run: tray icons docked"
    echo "run $run: overlapped $stopped"
done
# How many starts were caught inside the old process's quit depends on the machine's timing (16 of 20
# on a quiet machine); every run above has checked the outcome either way, and at least one must have
# overlapped for the test to have tried what it is about.
echo "overlapping runs: $overlapped of 20"
((overlapped > 0)) || e2e_fail "no start was caught inside the ending instance's quit"
e2e_assert_eq 0 "$(app_quit run20)" "exit code of the last instance"
e2e_assert_eq 5000 "$(e2e_sql Pexo.sqlite 'SELECT COUNT(*) FROM RunItem')" "run items after twenty restarts"
e2e_pass
