# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Shell library (bash, sourced): a private X session on Xvfb with an optional window manager (openbox)
# and tray host (trayer), for end-to-end tests, screenshots and benchmarks.
#
# Used by scripts/run-under-X; tests and benchmarks reach it through that script. Every session keeps
# its state in one private folder ($XS_DIR, exported to the session's programs as $PEXO_X_SESSION):
# the pid of each server process (xvfb.pid, wm.pid, tray.pid), their logs and the window manager's
# HOME. The functions that act on a running session read that folder, so a program inside the
# session (a test script) can stop or restart the tray host of its own session.
#
# Sessions may run side by side: Xvfb picks a free display itself (-displayfd), and each session has
# its own XDG_RUNTIME_DIR.

XS_WAIT_STEP=0.02 # seconds between two polls

# xs_log MESSAGE...: a diagnostic line on stderr.
xs_log() {
    printf 'run-under-X: %s\n' "$*" >&2
}

# xs_now_us: microseconds since the epoch, without starting a process.
xs_now_us() {
    local now=${EPOCHREALTIME/[.,]/}
    echo "$((10#$now))"
}

# xs_seconds_to_us SECONDS: "2", "0.5" or "1.25" in microseconds.
xs_seconds_to_us() {
    local whole=${1%%.*} fraction=
    [[ $1 == *.* ]] && fraction=${1#*.}
    fraction=${fraction}000000
    echo "$((10#${whole:-0} * 1000000 + 10#${fraction:0:6}))"
}

# xs_wait_until TIMEOUT_SECONDS COMMAND...: run COMMAND until it succeeds; false after the timeout.
xs_wait_until() {
    local deadline
    deadline=$(($(xs_now_us) + $(xs_seconds_to_us "$1")))
    shift
    while :; do
        "$@" && return 0
        (($(xs_now_us) < deadline)) || return 1
        sleep "$XS_WAIT_STEP"
    done
}

# xs_alive PID: the process exists and is not a zombie.
xs_alive() {
    local line
    [[ -n $1 ]] && read -r line 2>/dev/null <"/proc/$1/stat" || return 1
    # The state follows the command name, which may hold spaces and parentheses.
    line=${line##*) }
    [[ ${line:0:1} != [ZX] ]]
}

# xs_stop_pid PID [GRACE_SECONDS]: SIGTERM, then SIGKILL after the grace time; reaps our children.
xs_stop_pid() {
    local pid=$1 grace=${2:-3}
    [[ -n $pid ]] || return 0
    kill -TERM "$pid" 2>/dev/null || true
    if ! xs_wait_until "$grace" eval '! xs_alive '"$pid"; then
        kill -KILL "$pid" 2>/dev/null || true
        xs_wait_until 2 eval '! xs_alive '"$pid" || true
    fi
    wait "$pid" 2>/dev/null || true
}

# xs_group_alive PGID: some process of the group still runs. Zombies do not count: an orphan's
# zombie waits for whatever reaps orphans here, which may take its time.
xs_group_alive() {
    local stat line fields
    for stat in /proc/[0-9]*/stat; do
        read -r line 2>/dev/null <"$stat" || continue
        # Fields after the command name (which may hold spaces): state, ppid, pgrp, ...
        read -r -a fields <<<"${line##*) }"
        [[ ${fields[2]} == "$1" && ${fields[0]} != Z ]] && return 0
    done
    return 1
}

# xs_stop_group PGID [GRACE_SECONDS]: the same for a whole process group.
xs_stop_group() {
    local pgid=$1 grace=${2:-3}
    [[ -n $pgid ]] || return 0
    kill -TERM -- "-$pgid" 2>/dev/null || return 0
    if ! xs_wait_until "$grace" eval '! xs_group_alive '"$pgid"; then
        kill -KILL -- "-$pgid" 2>/dev/null || true
    fi
}

# xs_display_usable [DISPLAY]: an X server answers on that display.
xs_display_usable() {
    local display=${1:-${DISPLAY:-}}
    [[ -n $display ]] && xdpyinfo -display "$display" >/dev/null 2>&1
}

xs_pidfile_pid() {
    [[ -r $XS_DIR/$1.pid ]] && cat "$XS_DIR/$1.pid"
}

# xs_start_xvfb [SCREEN]: create the session folder and start Xvfb on a free display. Exports
# DISPLAY, XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS, QT_QPA_PLATFORM and PEXO_X_SESSION.
xs_start_xvfb() {
    local screen=${1:-1280x1024x24}
    XS_DIR=$(mktemp -d "${TMPDIR:-/tmp}/pexo-x.XXXXXX") || return 1
    mkdir -p "$XS_DIR/home" "$XS_DIR/runtime"
    chmod 0700 "$XS_DIR/runtime"
    # -displayfd makes Xvfb itself try display numbers until it gets one whose lock it can take,
    # and write the number once it accepts connections: no race between parallel sessions.
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
        3>"$XS_DIR/display" </dev/null >"$XS_DIR/xvfb.log" 2>&1 &
    echo $! >"$XS_DIR/xvfb.pid"
    # shellcheck disable=SC2016 # expanded by eval, at every try
    if ! xs_wait_until 15 eval '[[ $(cat "$XS_DIR/display" 2>/dev/null) == *[0-9]* ]] || ! xs_alive "$(xs_pidfile_pid xvfb)"'; then
        xs_log "Xvfb did not report a display; log: $XS_DIR/xvfb.log"
        return 1
    fi
    local number
    number=$(tr -dc '0-9' <"$XS_DIR/display")
    if [[ -z $number ]]; then
        xs_log "Xvfb ended early: $(tail -n 3 "$XS_DIR/xvfb.log" | tr '\n' ' ')"
        return 1
    fi
    export DISPLAY=":$number"
    if ! xs_wait_until 10 xs_display_usable "$DISPLAY"; then
        xs_log "Xvfb on $DISPLAY does not answer"
        return 1
    fi
    export PEXO_X_SESSION=$XS_DIR
    export XDG_RUNTIME_DIR=$XS_DIR/runtime
    # No session bus: Qt would otherwise try to reach (or autostart) one that outlives the session.
    export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY SESSION_MANAGER
}

# xs_wm_running: openbox has run its start-up command, which it does once it manages windows.
xs_wm_running() {
    [[ -e $XS_DIR/wm.ready ]]
}

# xs_start_wm: start openbox on the session's display and wait until it manages windows.
xs_start_wm() {
    rm -f "$XS_DIR/wm.ready"
    # openbox announces itself on the root window before it is ready to handle a map request (a
    # window mapped in between may stay unmapped): wait for its start-up command instead.
    # It writes below $HOME (~/.cache): give it the session's scratch home.
    HOME=$XS_DIR/home openbox --sm-disable --startup "touch $(printf '%q' "$XS_DIR/wm.ready")" \
        </dev/null >"$XS_DIR/wm.log" 2>&1 &
    echo $! >"$XS_DIR/wm.pid"
    echo 1 >"$XS_DIR/wm"
    export PEXO_X_WM=1
    if ! xs_wait_until 10 xs_wm_running; then
        xs_log "openbox did not start; log: $XS_DIR/wm.log"
        return 1
    fi
}

# xs_tray_running: trayer's window "panel" is mapped (it owns the tray selection by then).
xs_tray_running() {
    [[ -n $(xdotool search --onlyvisible --name '^panel$' 2>/dev/null) ]]
}

# xs_start_tray: start the tray host (trayer, XEmbed) and wait until its panel is mapped.
xs_start_tray() {
    HOME=$XS_DIR/home NO_AT_BRIDGE=1 \
        trayer --edge top --align right --widthtype request --height 24 \
        </dev/null >"$XS_DIR/tray.log" 2>&1 &
    echo $! >"$XS_DIR/tray.pid"
    echo 1 >"$XS_DIR/tray"
    export PEXO_X_TRAY=1
    if ! xs_wait_until 10 xs_tray_running; then
        xs_log "trayer did not start; log: $XS_DIR/tray.log"
        return 1
    fi
}

# xs_stop_tray: end the session's tray host; programs then have no system tray.
xs_stop_tray() {
    local pid
    pid=$(xs_pidfile_pid tray) || return 0
    xs_stop_pid "$pid"
    rm -f "$XS_DIR/tray.pid"
    echo 0 >"$XS_DIR/tray"
    export PEXO_X_TRAY=0
}

# xs_stop_session: end the tray host, the window manager and the X server of the session.
xs_stop_session() {
    [[ -n ${XS_DIR:-} && -d $XS_DIR ]] || return 0
    local name pid
    for name in tray wm xvfb; do
        pid=$(xs_pidfile_pid "$name") || continue
        xs_stop_pid "$pid"
    done
}

# xs_screenshot_tool: the screenshot helper of the build (PEXO_SCREENSHOT overrides).
xs_screenshot_tool() {
    if [[ -n ${PEXO_SCREENSHOT:-} ]]; then
        echo "$PEXO_SCREENSHOT"
        return
    fi
    local root candidate
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    for candidate in "${PEXO_BUILD_DIR:-}" "$root/build/release" "$root/build/debug" "$root/build/asan"; do
        if [[ -n $candidate && -x $candidate/tests/screenshot ]]; then
            echo "$candidate/tests/screenshot"
            return
        fi
    done
    return 1
}

# xs_screenshot FILE.png: save the whole screen of $DISPLAY as a PNG file.
xs_screenshot() {
    local tool
    if ! tool=$(xs_screenshot_tool); then
        xs_log "no screenshot helper (build the project first, or set PEXO_SCREENSHOT)"
        return 1
    fi
    mkdir -p "$(dirname "$1")"
    # Written under another name first: whoever waits for the file never reads half a picture.
    local partial
    partial=$(dirname "$1")/.partial.$$.$(basename "$1")
    # The helper grabs the screen only; leak reports of a sanitizer build would drown its message.
    if ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "$tool" "$partial"; then
        mv -f "$partial" "$1"
    else
        rm -f "$partial"
        return 1
    fi
}

# xs_windows_titled TITLE: ids of the mapped windows whose name is exactly TITLE, one a line. xdotool's
# --name takes a regular expression and ignores letter case ("^Pexo$" also finds the tray icon's
# window "pexo"), so each window it finds is kept only when its name is TITLE as it stands.
xs_windows_titled() {
    local window
    for window in $(xdotool search --onlyvisible --name "^$(xs_regex_quote "$1")\$" 2>/dev/null); do
        [[ $(xdotool getwindowname "$window" 2>/dev/null) == "$1" ]] && echo "$window"
    done
    return 0
}

# xs_window_visible TITLE: a mapped window has exactly this title.
xs_window_visible() {
    [[ -n $(xs_windows_titled "$1") ]]
}

# xs_window_area WINDOW_ID: "X Y WIDTH HEIGHT" of the window on the screen; false when that cannot be had.
xs_window_area() {
    local area
    area=$(xwininfo -id "$1" 2>/dev/null |
        sed -n 's/^ *Absolute upper-left X: *//p; s/^ *Absolute upper-left Y: *//p; s/^ *Width: *//p; s/^ *Height: *//p' |
        paste -sd' ' -)
    [[ $area =~ ^[0-9]+\ [0-9]+\ [0-9]+\ [0-9]+$ ]] && echo "$area"
}

# xs_window_painted WINDOW_ID: the window shows a picture of its own (a window not painted yet is one
# colour) that holds still, the same as at the previous call for this window. A poll step for
# xs_wait_until; the pictures are kept in $XS_DIR (or $TMPDIR) until it succeeds.
xs_window_painted() {
    local tool area shot colours
    tool=$(xs_screenshot_tool) || return 1
    area=$(xs_window_area "$1") || return 1
    shot=${XS_DIR:-${TMPDIR:-/tmp}}/.painted.$$.$1
    # shellcheck disable=SC2086 # four numbers
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "$tool" "$shot.new.png" $area || return 1
    read -r _ _ colours < <(ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "$tool" --describe "$shot.new.png") ||
        return 1
    if ((colours > 1)) && [[ -f $shot.png ]] && cmp -s "$shot.png" "$shot.new.png"; then
        rm -f "$shot.png" "$shot.new.png"
        return 0
    fi
    mv -f "$shot.new.png" "$shot.png"
    return 1
}

# xs_regex_quote TEXT: TEXT as an extended regular expression that matches it literally.
xs_regex_quote() {
    # shellcheck disable=SC2016 # a sed expression, not the shell's
    printf '%s' "$1" | sed -e 's/[][\.|$(){}?+*^/]/\\&/g'
}
