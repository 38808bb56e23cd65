#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up benchmark: time from process start to the main window being mapped, and the peak
# resident size by then, for several programs side by side in one X session (Xvfb with openbox and
# trayer, started through scripts/run-under-X unless this already runs in such a session).
#
#   bench/startup.sh [-n RUNS] [--bare BIN] [--no-bare] [--pexo BIN] [--catalogue DIR]...
#                    [--case 'LABEL|TITLE|DIR|COMMAND [ARGS...]']... [--watch BIN]
#
#   -n RUNS          measured runs of each case (default 11; one unmeasured warm-up run comes first)
#   --bare BIN       the baseline, a bare Qt program showing one QMainWindow
#                    (default build/release/bench/bare_window); it is always the first case
#   --no-bare        leave the baseline out
#   --pexo BIN       measure this Pexo binary: once in an empty folder (it creates its catalogue),
#                    and once in a copy of each --catalogue folder
#   --catalogue DIR  a folder holding a catalogue (Pexo.sqlite, made by bench/generate_catalogue)
#   --case CASE      any other program: LABEL, the exact window TITLE to wait for, the folder DIR
#                    to copy as its working folder (empty: a new empty folder), and the command
#                    line (split at spaces), separated by "|"
#   --settle SEC     time the program may run on after its window is mapped before its peak
#                    resident size is read (default 0.5)
#   --timeout SEC    give up on a run whose window has not appeared after SEC (default 60)
#   --watch BIN      the window watcher (default build/release/bench/map_watch)
#
# Every run gets a fresh copy of its working folder and its own XDG_RUNTIME_DIR, so a single-instance
# lock of a previous run never meets the next. The program is ended with SIGTERM once measured.
# The moment the window is mapped is told by the X server to bench/tools/map_watch (see
# bench/map-watch.sh), which is in place before the clock starts. Peak resident size is the kernel's
# VmHWM of the process. The processor time the program had used right after its window was mapped
# (the kernel's schedstat, in ns) is printed beside the wall time: on a busy machine it moves far
# less than the wall time.
# Runs of the cases are interleaved, so that drift of a noisy machine spreads evenly over them.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [[ -z ${PEXO_X_SESSION:-} || ${PEXO_X_WM:-0} != 1 || ${PEXO_X_TRAY:-0} != 1 ]]; then
    exec "$root/scripts/run-under-X" --virtual -- bash "$root/bench/startup.sh" "$@"
fi
source "$root/scripts/x-session.sh"

runs=11 settle=0.5 timeout=60
bare=$root/build/release/bench/bare_window use_bare=1 pexo=
catalogues=() extra_cases=()
while (($#)); do
    case $1 in
    -n) runs=$2; shift ;;
    --bare) bare=$2; shift ;;
    --no-bare) use_bare=0 ;;
    --pexo) pexo=$2; shift ;;
    --catalogue) catalogues+=("$2"); shift ;;
    --case) extra_cases+=("$2"); shift ;;
    --settle) settle=$2; shift ;;
    --timeout) timeout=$2; shift ;;
    --watch) map_watch=$2; shift ;;
    -h | --help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
    *) echo "startup.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done

# absolute PATH: the programs run in folders of their own.
absolute() {
    if [[ $1 == */* && $1 != /* ]]; then
        echo "$PWD/$1"
    else
        echo "$1"
    fi
}
bare=$(absolute "$bare")
[[ -z $pexo ]] || pexo=$(absolute "$pexo")
for i in "${!extra_cases[@]}"; do
    IFS='|' read -r label title folder command <<<"${extra_cases[$i]}"
    [[ -z $folder ]] || folder=$(cd "$folder" && pwd)
    extra_cases[$i]="$label|$title|$folder|$(absolute "${command%% *}")${command#"${command%% *}"}"
done

cases=()
if ((use_bare)); then
    cases+=("bare window|Bare window||$bare")
fi
if [[ -n $pexo ]]; then
    cases+=("pexo, empty catalogue|Pexo||$pexo")
    for catalogue in "${catalogues[@]}"; do
        cases+=("pexo, $(basename "$catalogue")|Pexo|$(cd "$catalogue" && pwd)|$pexo")
    done
fi
cases+=("${extra_cases[@]}")
((${#cases[@]})) || { echo "startup.sh: nothing to measure" >&2; exit 2; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pexo-bench.XXXXXX")
trap 'watch_cancel; rm -rf "$scratch"' EXIT
watch_dir=$scratch
[[ -z ${map_watch:-} ]] || map_watch=$(absolute "$map_watch")
# shellcheck source=map-watch.sh
source "$root/bench/map-watch.sh"

# run_case CASE: start the program once; sets run_ms, run_cpu and run_rss_kb, false when it failed.
run_case() {
    local label title folder command
    IFS='|' read -r label title folder command <<<"$1"
    local -a argv
    read -r -a argv <<<"$command"
    local work runtime
    work=$(mktemp -d "$scratch/work.XXXXXX")
    runtime=$(mktemp -d "$scratch/runtime.XXXXXX")
    [[ -z $folder ]] || cp -a "$folder/." "$work/"

    local start pid found=0
    watch_begin "$title" "$timeout" || return 1
    start=${EPOCHREALTIME/[.,]/}
    (cd "$work" && XDG_RUNTIME_DIR=$runtime exec "${argv[@]}") </dev/null >"$work.log" 2>&1 &
    pid=$!
    if watch_end "$pid"; then
        read -r run_cpu _ <"/proc/$pid/schedstat" 2>/dev/null || run_cpu=0
        found=1
    fi
    if ((found)); then
        run_ms=$(((mapped - start) / 100)) # tenths of a millisecond
        run_cpu=$((run_cpu / 100000))   # tenths of a millisecond
        sleep "$settle"
        run_rss_kb=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status" 2>/dev/null)
        [[ -n $run_rss_kb ]] || found=0
    fi
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # The next run must not find this run's window.
    xs_wait_until 5 eval '! xs_window_visible "$title"' || true
    if ((!found)); then
        echo "startup.sh: '$label': no window '$title' (log: $(tail -n 3 "$work.log" | tr '\n' ' '))" >&2
    fi
    rm -rf "$work" "$runtime" "$work.log"
    ((found))
}

median() {
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

declare -A times cpu rss failures broken
for case_line in "${cases[@]}"; do
    times[$case_line]='' cpu[$case_line]='' rss[$case_line]='' failures[$case_line]=0 broken[$case_line]=0
    # The warm-up run fills the disk and font caches; a case that fails it is not measured.
    run_case "$case_line" || broken[$case_line]=1
done
for ((i = 1; i <= runs; i++)); do
    for case_line in "${cases[@]}"; do
        ((broken[$case_line] == 0)) || continue
        if run_case "$case_line"; then
            times[$case_line]+="$run_ms "
            cpu[$case_line]+="$run_cpu "
            rss[$case_line]+="$run_rss_kb "
        else
            failures[$case_line]=$((failures[$case_line] + 1))
        fi
    done
done

printf 'start-up: process start to main window mapped; %d runs each; openbox and trayer on Xvfb %s\n' "$runs" "$DISPLAY"
printf '%-28s %4s %10s %8s %8s %8s %8s %8s %12s %8s\n' case runs "median ms" "min ms" "max ms" ratio \
    "CPU ms" ratio "peak RSS MB" ratio
base_time='' base_cpu='' base_rss=''
for case_line in "${cases[@]}"; do
    label=${case_line%%|*}
    read -r -a t <<<"${times[$case_line]}"
    read -r -a r <<<"${rss[$case_line]}"
    read -r -a c <<<"${cpu[$case_line]}"
    if ((${#t[@]} == 0)); then
        printf '%-28s %4d %s\n' "$label" 0 "no run succeeded"
        continue
    fi
    med_t=$(median "${t[@]}")
    med_r=$(median "${r[@]}")
    med_c=$(median "${c[@]}")
    min_t=$(printf '%s\n' "${t[@]}" | sort -n | head -n 1)
    max_t=$(printf '%s\n' "${t[@]}" | sort -n | tail -n 1)
    : "${base_time:=$med_t}" "${base_cpu:=$med_c}" "${base_rss:=$med_r}"
    awk -v label="$label" -v n="${#t[@]}" -v mt="$med_t" -v lo="$min_t" -v hi="$max_t" -v mr="$med_r" \
        -v bt="$base_time" -v br="$base_rss" -v mc="$med_c" -v bc="$base_cpu" -v failed="${failures[$case_line]}" 'BEGIN {
        printf "%-28s %4d %10.1f %8.1f %8.1f %7.2fx %8.1f %7.2fx %12.1f %7.2fx%s\n", label, n, mt / 10, lo / 10, hi / 10,
            mt / bt, mc / 10, (bc > 0 ? mc / bc : 0), mr / 1024, mr / br, failed ? sprintf("  (%d failed)", failed) : ""
    }'
done
