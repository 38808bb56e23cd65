# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the X benchmarks: the moment a window is mapped, told by the X server to
# bench/tools/map_watch (a poll with xdotool would be late by up to a whole look, ~55 ms).
#
#   watch_begin TITLE [TIMEOUT_S]   watch for a window titled TITLE being mapped; returns once the
#                                   watch is in place (start the clock after it)
#   watch_end [PID]                 wait for it; set `mapped` (µs on the wall clock). With PID, give
#                                   up as soon as that process has ended without the window.
#   watch_cancel                    stop a watch that is no longer wanted
#
# Needs: map_watch (the program's path; default build/release/bench/map_watch) and watch_dir, a
# folder for the watcher's output. Not for a command substitution: a subshell cannot wait for this
# shell's children.

: "${map_watch:=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/release/bench/map_watch}"
watch_pid=

watch_begin() {
    "$map_watch" "$1" "${2:-30}" >"$watch_dir/watch.out" 2>"$watch_dir/watch.err" &
    watch_pid=$!
    until grep -qx ready "$watch_dir/watch.out" 2>/dev/null; do
        kill -0 "$watch_pid" 2>/dev/null || { cat "$watch_dir/watch.err" >&2; watch_pid=; return 1; }
        sleep 0.001
    done
}

watch_end() {
    local program=${1:-}
    mapped=
    if [[ -n $program ]]; then
        while kill -0 "$watch_pid" 2>/dev/null; do
            if ! kill -0 "$program" 2>/dev/null; then
                # The program may have ended right after its window was mapped: a last look.
                sleep 0.05
                kill -0 "$watch_pid" 2>/dev/null && { watch_cancel; return 1; }
                break
            fi
            sleep 0.005
        done
    fi
    wait "$watch_pid" || { watch_pid=; cat "$watch_dir/watch.err" >&2; return 1; }
    watch_pid=
    mapped=$(sed -n 's/^mapped //p' "$watch_dir/watch.out")
    [[ -n $mapped ]]
}

watch_cancel() {
    [[ -n $watch_pid ]] || return 0
    kill "$watch_pid" 2>/dev/null || true
    wait "$watch_pid" 2>/dev/null || true
    watch_pid=
}
