#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every benchmark of bench/ in one go on the release build and prints their figures, preceded by
# a description of the machine. `make bench` calls it; bench/README.md holds a run's results.
#
#   bench/run-all.sh [--quick]      --quick: fewer repetitions (for a first look)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build/release
bin=$build/bench
runs=15
[[ ${1:-} == --quick ]] && runs=5

export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

section() { printf '\n== %s ==\n' "$*"; }

section machine
echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores"
echo "memory: $(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"
echo "system: $(. /etc/os-release && echo "$PRETTY_NAME"), kernel $(uname -r)"
echo "qt: $(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null), sqlite: $(dpkg-query -W -f='${Version}' libsqlite3-0 2>/dev/null)"
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

section "catalogues (every category open)"
"$bin/generate_catalogue" "$work/items-1000" 10 100 --open
"$bin/generate_catalogue" "$work/items-10000" 100 100 --open
"$bin/generate_catalogue" "$work/items-50000" 500 100 --open

section "start-up and memory (process start to main window mapped; peak RSS)"
"$root/bench/startup.sh" -n "$runs" --pexo "$build/src/pexo" --catalogue "$work/items-1000" \
    --catalogue "$work/items-10000" --catalogue "$work/items-50000"

section "summon (pexo --show to the running instance's window mapped, against a bare window's cold start)"
"$root/bench/summon.sh" -n "$runs" --pexo "$build/src/pexo" --bare "$bin/bare_window"

section "single-instance decision (what it adds to a start)"
"$bin/bench_instancestart"

section "catalogue load (10,000 items in 100 categories)"
"$bin/bench_load" "$work/items-10000"

section "start-up backup (10,000 items in 100 categories)"
"$bin/bench_backup" "$work/items-10000"

section "filter keystroke (10,000 items in 100 categories, 50,000 in 500)"
"$bin/bench_filter"

section "scrolling 50,000 items in 500 open categories from top to bottom"
"$bin/bench_scroll"

section "drop of 500 files onto a grid"
"$bin/bench_filedrop"

section "reorder in a 100-item category"
"$bin/bench_reorder" "$runs"

section "undo of a category delete (1,000 items with icons)"
"$bin/bench_undo" "$runs"

section "icon reading"
"$bin/bench_icons"

section "shortcut reading"
"$bin/bench_shortcuts"

section "icon picker on a 200-icon library"
"$bin/bench_iconpicker"

section "applications dialog with 2,000 desktop entries"
"$bin/bench_applications" 2000 "$runs"

section done
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
