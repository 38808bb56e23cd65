#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Summon benchmark: from the start of `pexo --show` to the running Pexo's hidden window being mapped,
# side by side with a bare Qt 6 program's cold start to its window being mapped, in one X session
# (Xvfb with openbox and trayer, started through scripts/run-under-X unless this already runs in such
# a session). The runs of the cases are interleaved.
#
#   bench/summon.sh [-n RUNS] [--pexo BIN] [--bare BIN] [--watch BIN]
#
# The second start logs the moments of its start on the wall clock (QT_LOGGING_RULES enables the
# category pexo.app.start), which split its time into: process start (exec until the program's code
# runs: loading and linking the libraries), connect (reading the command line, finding the running
# instance's name and connecting to it), message (sending the command until the acknowledgement) and
# window shown (the acknowledgement until the window is mapped). For both programs the moment of the
# mapping is told by the X server to bench/tools/map_watch (see bench/map-watch.sh), which is in
# place before the clock starts. The running instance logs its moments too: when it has read the
# command and when it has asked for its window to be shown (the rest is the window manager and the X
# server). `pexo --version` is timed as well: the whole life of a process that only prints.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [[ -z ${PEXO_X_SESSION:-} || ${PEXO_X_WM:-0} != 1 || ${PEXO_X_TRAY:-0} != 1 ]]; then
    exec "$root/scripts/run-under-X" --virtual -- bash "$root/bench/summon.sh" "$@"
fi
source "$root/scripts/x-session.sh"

runs=15
pexo=$root/build/release/src/pexo
bare=$root/build/release/bench/bare_window
map_watch=$root/build/release/bench/map_watch
while (($#)); do
    case $1 in
    -n) runs=$2; shift ;;
    --pexo) pexo=$2; shift ;;
    --bare) bare=$2; shift ;;
    --watch) map_watch=$2; shift ;;
    -h | --help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
    *) echo "summon.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pexo-summon.XXXXXX")
instance_pid=
cleanup() {
    watch_cancel
    [[ -z $instance_pid ]] || xs_stop_pid "$instance_pid" 5
    rm -rf "$scratch"
}
trap cleanup EXIT
watch_dir=$scratch
# shellcheck source=map-watch.sh
source "$root/bench/map-watch.sh"
mkdir -p "$scratch/work" "$scratch/runtime"
chmod 0700 "$scratch/runtime"
export XDG_RUNTIME_DIR=$scratch/runtime

now_us() {
    local now=${EPOCHREALTIME/[.,]/}
    echo "$((10#$now))"
}

# wait_mapped TITLE: wait (up to 30 s) until a window with exactly TITLE is mapped.
wait_mapped() {
    watch_begin "$1" && watch_end
}

# hide_pexo: hide the instance's window again and wait until it is unmapped.
hide_pexo() {
    local window
    window=$(xs_windows_titled Pexo | head -n 1)
    [[ -n $window ]] || return 0
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers alt+F4
    xs_wait_until 10 eval '! xs_window_visible Pexo'
}

# The running instance, with its window hidden.
(cd "$scratch/work" && QT_LOGGING_RULES='pexo.app.start.debug=true' exec "$pexo") </dev/null >"$scratch/instance.log" 2>&1 &
instance_pid=$!
wait_mapped Pexo || { echo "summon.sh: Pexo showed no window" >&2; exit 1; }
sleep 0.5
hide_pexo || { echo "summon.sh: could not hide Pexo's window" >&2; exit 1; }

bare_ms=() summon_ms=() exit_ms=() version_ms=() begin_ms=() connect_ms=() message_ms=() shown_ms=()
react_ms=() show_ms=() map_ms=()
# ms FROM TO: microseconds to milliseconds with one decimal, as a whole number of tenths.
tenths() {
    echo $((($2 - $1) / 100))
}

for ((i = 0; i <= runs; i++)); do # run 0 is a warm-up and is not counted
    # The bare program's cold start.
    watch_begin "Bare window" || exit 1
    start=$(now_us)
    "$bare" </dev/null >/dev/null 2>&1 &
    bare_pid=$!
    watch_end || { echo "summon.sh: the bare window never appeared" >&2; exit 1; }
    kill "$bare_pid" 2>/dev/null || true
    wait "$bare_pid" 2>/dev/null || true
    xs_wait_until 5 eval '! xs_window_visible "Bare window"' || true
    ((i == 0)) || bare_ms+=("$(tenths "$start" "$mapped")")

    # The summon.
    watch_begin Pexo || exit 1
    start=$(now_us)
    (cd "$scratch/work" && QT_LOGGING_RULES='pexo.app.start.debug=true' exec "$pexo" --show) \
        </dev/null >/dev/null 2>"$scratch/summon.log" &
    summon_pid=$!
    # The watcher keeps its own moment: the second start's end is waited for first.
    wait "$summon_pid" || { echo "summon.sh: --show failed: $(cat "$scratch/summon.log")" >&2; exit 1; }
    ended=$(now_us)
    watch_end || { echo "summon.sh: --show did not map the window" >&2; exit 1; }
    begin=$(sed -n 's/^pexo.app.start: begin //p' "$scratch/summon.log")
    connected=$(sed -n 's/^pexo.app.start: connected //p' "$scratch/summon.log")
    acknowledged=$(sed -n 's/^pexo.app.start: acknowledged //p' "$scratch/summon.log")
    # The instance's own moments: the command received, the window asked to show.
    received=$(sed -n 's/^pexo.app.start: received //p' "$scratch/instance.log" | tail -n 1)
    shown=$(sed -n 's/^pexo.app.start: shown //p' "$scratch/instance.log" | tail -n 1)
    [[ -n $begin && -n $connected && -n $acknowledged && -n $received && -n $shown ]] ||
        { echo "summon.sh: no start moments logged: $(cat "$scratch/summon.log")" >&2; exit 1; }
    if ((i > 0)); then
        summon_ms+=("$(tenths "$start" "$mapped")")
        exit_ms+=("$(tenths "$start" "$ended")")
        begin_ms+=("$(tenths "$start" "$begin")")
        connect_ms+=("$(tenths "$begin" "$connected")")
        message_ms+=("$(tenths "$connected" "$acknowledged")")
        shown_ms+=("$(tenths "$acknowledged" "$mapped")")
        react_ms+=("$(tenths "$connected" "$received")")
        show_ms+=("$(tenths "$received" "$shown")")
        map_ms+=("$(tenths "$shown" "$mapped")")
    fi
    hide_pexo || { echo "summon.sh: could not hide Pexo's window" >&2; exit 1; }

    # A start that only prints.
    start=$(now_us)
    "$pexo" --version >/dev/null
    ((i == 0)) || version_ms+=("$(tenths "$start" "$(now_us)")")
done

median() {
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
row() {
    local label=$1
    shift
    local med lo hi
    med=$(median "$@")
    lo=$(printf '%s\n' "$@" | sort -n | head -n 1)
    hi=$(printf '%s\n' "$@" | sort -n | tail -n 1)
    awk -v label="$label" -v m="$med" -v lo="$lo" -v hi="$hi" -v base="$(median "${bare_ms[@]}")" 'BEGIN {
        printf "%-44s %9.1f %8.1f %8.1f %7.2fx\n", label, m / 10, lo / 10, hi / 10, m / base
    }'
}

printf 'summon: %d runs each, interleaved; openbox and trayer on Xvfb %s\n' "$runs" "$DISPLAY"
printf '%-44s %9s %8s %8s %8s\n' case "median ms" "min ms" "max ms" "vs bare"
row "bare Qt window: cold start to mapped" "${bare_ms[@]}"
row "pexo --show: start to window mapped" "${summon_ms[@]}"
row "  process start (exec to program code)" "${begin_ms[@]}"
row "  connect (command line, name, connect)" "${connect_ms[@]}"
row "  message until acknowledged" "${message_ms[@]}"
row "  acknowledged until window mapped" "${shown_ms[@]}"
row "  instance: connected until command read" "${react_ms[@]}"
row "  instance: showing the window" "${show_ms[@]}"
row "  window asked to show until mapped" "${map_ms[@]}"
row "pexo --show: start to its exit" "${exit_ms[@]}"
row "pexo --version: start to exit" "${version_ms[@]}"
