# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Shell library (bash, sourced) for the end-to-end tests: real programs under a real X server.
#
# A test is a script tests/e2e/test_<name>.sh that begins with
#
#     source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
#     e2e_begin [--no-tray] [--no-wm]
#
# e2e_begin runs the script again inside a private X session of its own (scripts/run-under-X
# --virtual), then gives the test a fresh, empty working folder ($E2E_WORK, also the current
# folder), a fresh $HOME and an artefact folder ($E2E_ARTEFACTS). Programs are started by name
# with e2e_spawn and are ended when the test ends. A test ends with e2e_pass, or with e2e_fail
# MESSAGE (which saves a screenshot and the programs' output to the artefact folder); a script
# that ends otherwise has failed. Tests run with "set -euo pipefail".
#
# Where things come from (CTest sets them; the defaults suit a run from the source tree):
#   PEXO_BUILD_DIR      build folder (default build/release): helpers in its tests/
#   PEXO_BIN            the program (CTest passes its path; default $PEXO_BUILD_DIR/src/pexo)
#   PEXO_INSTANCE_BIN   the instance program that PEXO_BIN becomes when it starts the tray program
#                       (CTest passes its path; default $PEXO_BUILD_DIR/libexec/pexo/pexo)
#   PEXO_E2E_ARTEFACTS  root of the artefact folders (default $PEXO_BUILD_DIR/e2e-artefacts)
#   E2E_TIMEOUT_SCALE   whole number that multiplies every timeout (slow sanitizer builds; default 1)
#   E2E_KEEP=1          keep the working folder after the test

E2E_SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../../scripts/x-session.sh
source "$E2E_SOURCE_DIR/scripts/x-session.sh"

: "${PEXO_BUILD_DIR:=$E2E_SOURCE_DIR/build/release}"
: "${PEXO_BIN:=$PEXO_BUILD_DIR/src/pexo}"
: "${PEXO_INSTANCE_BIN:=$PEXO_BUILD_DIR/libexec/pexo/pexo}"
: "${PEXO_E2E_ARTEFACTS:=$PEXO_BUILD_DIR/e2e-artefacts}"
: "${E2E_TIMEOUT_SCALE:=1}"
export PEXO_BUILD_DIR PEXO_BIN PEXO_INSTANCE_BIN PEXO_E2E_ARTEFACTS E2E_TIMEOUT_SCALE

E2E_NAME=$(basename "$0" .sh)
E2E_NAME=${E2E_NAME#test_}
E2E_FAILED=0 E2E_PASSED=0
E2E_ERROR=

# e2e_helper NAME: path of the test helper program NAME (tests/helpers/NAME.cpp).
e2e_helper() {
    echo "$PEXO_BUILD_DIR/tests/$1"
}

# e2e_timeout SECONDS: a timeout scaled by E2E_TIMEOUT_SCALE.
e2e_timeout() {
    echo $(($1 * E2E_TIMEOUT_SCALE))
}

# e2e_begin [--no-tray] [--no-wm]: run the test in a private X session of its own, with (default) or
# without a tray host and window manager, then prepare its folders. Arguments after the options are
# the script's own.
e2e_begin() {
    local tray=1 wm=1
    while (($#)); do
        case $1 in
        --no-tray) tray=0 ;;
        --no-wm) wm=0 ;;
        *) break ;;
        esac
        shift
    done
    local script
    script=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
    # Every test gets a session of its own, even when it is started inside another session (say,
    # a whole test run under run-under-X): tests that run side by side must not share a screen.
    if [[ -z ${PEXO_X_SESSION:-} || ${E2E_SESSION_FOR:-} != "$script" ]]; then
        local options=(--virtual)
        ((tray)) || options+=(--no-tray)
        ((wm)) || options+=(--no-wm)
        E2E_SESSION_FOR=$script exec "$E2E_SOURCE_DIR/scripts/run-under-X" "${options[@]}" -- bash "$script" "$@"
    fi
    unset E2E_SESSION_FOR
    # The session's own folder, for the xs_ functions (xs_stop_tray, xs_start_tray, ...).
    # shellcheck disable=SC2034
    XS_DIR=$PEXO_X_SESSION

    E2E_ARTEFACTS=$PEXO_E2E_ARTEFACTS/$E2E_NAME
    rm -rf "$E2E_ARTEFACTS"
    mkdir -p "$E2E_ARTEFACTS"
    E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/pexo-e2e-$E2E_NAME.XXXXXX")
    # Process bookkeeping lives apart from the working folder, which belongs to the program tested.
    E2E_RUN=$(mktemp -d "${TMPDIR:-/tmp}/pexo-e2e-run.XXXXXX")
    mkdir -p "$E2E_RUN/home"
    # A private HOME: no desktop settings of the user running the tests leak into the programs.
    export HOME=$E2E_RUN/home
    unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
    cd "$E2E_WORK" || exit 1
    trap e2e_end EXIT
    trap 'E2E_ERROR="by a signal (TERM)"; exit 143' TERM
    trap 'E2E_ERROR="by a signal (INT)"; exit 130' INT
    trap 'E2E_ERROR="by a signal (HUP)"; exit 129' HUP
    # Under "set -e" a failing command ends the test without a word: remember which one it was.
    set -o errtrace
    trap 'E2E_ERROR="at line $LINENO: $BASH_COMMAND"' ERR
    echo "e2e $E2E_NAME: display $DISPLAY, work $E2E_WORK"
}

# e2e_end: the EXIT trap: end every spawned program; when the test failed, keep the programs'
# output and a screenshot in the artefact folder and keep the working folder.
e2e_end() {
    local status=$?
    set +e
    if ((status == 0 && !E2E_PASSED)); then
        echo "FAIL: $E2E_NAME: the script ended without e2e_pass" >&2
        status=1
    elif ((status != 0 && !E2E_FAILED)); then
        echo "FAIL: $E2E_NAME: the script stopped with status $status${E2E_ERROR:+ $E2E_ERROR}" >&2
        e2e_screenshot failure >/dev/null 2>&1
    fi
    local pidfile name
    for pidfile in "$E2E_RUN"/*.pid; do
        [[ -e $pidfile ]] || continue
        name=$(basename "$pidfile" .pid)
        e2e_running "$name" && xs_stop_pid "$(cat "$pidfile")" 2
        # Its wrapper writes the exit code into $E2E_RUN: let it finish before that goes.
        wait "$(cat "$E2E_RUN/$name.wrapper")" 2>/dev/null
    done
    if ((status != 0)); then
        cp "$E2E_RUN"/*.out "$E2E_RUN"/*.err "$E2E_ARTEFACTS"/ 2>/dev/null
        echo "e2e $E2E_NAME: artefacts in $E2E_ARTEFACTS, working folder kept: $E2E_WORK"
    fi
    rm -rf "$E2E_RUN"
    cd /
    if ((status == 0)) && [[ ${E2E_KEEP:-0} != 1 ]]; then
        rm -rf "$E2E_WORK"
    elif ((status == 0)); then
        echo "e2e $E2E_NAME: working folder kept: $E2E_WORK"
    fi
    exit "$status"
}

# e2e_pass: end the test successfully.
e2e_pass() {
    E2E_PASSED=1
    echo "PASS: $E2E_NAME"
    exit 0
}

# e2e_fail MESSAGE...: end the test as failed, with a screenshot and the programs' output saved.
# Call it from the test's own shell, not inside $(...), where it would only end the subshell.
e2e_fail() {
    E2E_FAILED=1
    echo "FAIL: $E2E_NAME: $*" >&2
    e2e_screenshot failure >/dev/null 2>&1
    local file
    for file in "$E2E_RUN"/*.out "$E2E_RUN"/*.err; do
        [[ -s $file ]] || continue
        echo "--- $(basename "$file") (last lines)" >&2
        tail -n 20 "$file" >&2
    done
    exit 1
}

# e2e_assert_eq EXPECTED ACTUAL WHAT: fail unless the two texts are equal.
e2e_assert_eq() {
    [[ $1 == "$2" ]] || e2e_fail "$3: expected '$1', got '$2'"
}

# e2e_spawn NAME [--cwd DIR] COMMAND [ARGS...]: start a program in the background (in $E2E_WORK
# unless --cwd is given), with stdout and stderr captured; NAME names it for the functions below.
e2e_spawn() {
    local name=$1 cwd=$E2E_WORK
    shift
    if [[ ${1:-} == --cwd ]]; then
        cwd=$2
        shift 2
    fi
    local base=$E2E_RUN/$name
    rm -f "$base".pid "$base".rc "$base".out "$base".err "$base".wrapper
    (
        cd "$cwd" || exit 127
        trap - EXIT
        "$@" </dev/null >"$base.out" 2>"$base.err" &
        echo $! >"$base.pid.new" && mv "$base.pid.new" "$base.pid"
        status=0
        wait $! || status=$?
        echo "$status" >"$base.rc.new" && mv "$base.rc.new" "$base.rc"
    ) &
    echo $! >"$base.wrapper"
    xs_wait_until 5 test -s "$base.pid" || e2e_fail "could not start $name: $*"
}

# e2e_pid NAME: process id of a spawned program.
e2e_pid() {
    cat "$E2E_RUN/$1.pid"
}

# e2e_out NAME, e2e_err NAME: the files that hold a spawned program's stdout and stderr.
e2e_out() {
    echo "$E2E_RUN/$1.out"
}
e2e_err() {
    echo "$E2E_RUN/$1.err"
}

# e2e_running NAME: the spawned program has not ended yet.
e2e_running() {
    [[ ! -e $E2E_RUN/$1.rc ]] && xs_alive "$(e2e_pid "$1")"
}

# e2e_wait_exit NAME [TIMEOUT]: wait for a spawned program to end and print its exit code (128 + N
# when signal N ended it); false when it still runs after TIMEOUT seconds (default 10).
e2e_wait_exit() {
    local timeout
    timeout=$(e2e_timeout "${2:-10}")
    xs_wait_until "$timeout" test -e "$E2E_RUN/$1.rc" || return 1
    cat "$E2E_RUN/$1.rc"
}

# e2e_kill NAME [SIGNAL]: send a signal (default TERM) to a spawned program; false when it has
# already ended.
e2e_kill() {
    kill -s "${2:-TERM}" "$(e2e_pid "$1")" 2>/dev/null
}

# e2e_wait_grep FILE REGEX [TIMEOUT]: wait until a line of FILE matches the extended REGEX.
e2e_wait_grep() {
    local timeout
    timeout=$(e2e_timeout "${3:-10}")
    xs_wait_until "$timeout" grep -Eq -- "$2" "$1"
}

# e2e_wait_window TITLE [TIMEOUT]: wait until a window with exactly this title (letter case
# included) is mapped; print its id (the first one when there are several).
e2e_wait_window() {
    local timeout
    timeout=$(e2e_timeout "${2:-10}")
    xs_wait_until "$timeout" xs_window_visible "$1" || return 1
    xs_windows_titled "$1" | head -n 1
}

# e2e_wait_no_window TITLE [TIMEOUT]: wait until no window with exactly this title is mapped.
e2e_wait_no_window() {
    # shellcheck disable=SC2034 # read by the command that xs_wait_until evaluates
    local title=$1 timeout
    timeout=$(e2e_timeout "${2:-10}")
    # shellcheck disable=SC2016 # expanded by eval at each try
    xs_wait_until "$timeout" eval '! xs_window_visible "$title"'
}

# e2e_windows TITLE: ids of the mapped windows with exactly this title, one a line.
e2e_windows() {
    xs_windows_titled "$1"
}

# e2e_window_state WINDOW: the _NET_WM_STATE atoms of a window (for example
# "_NET_WM_STATE_MAXIMIZED_VERT, _NET_WM_STATE_MAXIMIZED_HORZ"), empty for a normal window.
e2e_window_state() {
    local state
    state=$(xprop -id "$1" _NET_WM_STATE 2>/dev/null)
    [[ $state == *=* ]] && echo "${state#*= }"
    return 0
}

# e2e_active_window: id of the window that has the focus (decimal, as xdotool prints ids).
e2e_active_window() {
    xdotool getactivewindow 2>/dev/null
}

# e2e_tray_panel: id of the tray host's window.
e2e_tray_panel() {
    xdotool search --name '^panel$' 2>/dev/null | head -n 1
}

# e2e_tray_icons: the tray icons docked in the tray host, one "WINDOW PID" a line (WINDOW in hex
# as xwininfo prints it, PID from the icon's _NET_WM_PID).
e2e_tray_icons() {
    local panel window pid
    panel=$(e2e_tray_panel)
    [[ -n $panel ]] || return 0
    # The panel holds one socket window per icon; the program's own icon window is embedded in it
    # and is the one that carries _XEMBED_INFO.
    while read -r window; do
        [[ $(xprop -id "$window" _XEMBED_INFO 2>/dev/null) == *=* ]] || continue
        [[ $(xwininfo -id "$window" 2>/dev/null) == *'Map State: IsViewable'* ]] || continue
        pid=$(xprop -id "$window" _NET_WM_PID 2>/dev/null) || continue # gone meanwhile
        pid=${pid##* }
        [[ $pid == [0-9]* ]] || pid=0
        echo "$window $pid"
    done < <(xwininfo -tree -id "$panel" 2>/dev/null | sed -n 's/^[[:space:]]\{1,\}\(0x[0-9a-f]\{1,\}\) .*/\1/p')
}

# e2e_tray_icon_of NAME: the tray icon window of a spawned program (none: false).
e2e_tray_icon_of() {
    local pid window owner
    pid=$(e2e_pid "$1")
    while read -r window owner; do
        if [[ $owner == "$pid" ]]; then
            echo "$window"
            return 0
        fi
    done < <(e2e_tray_icons)
    return 1
}

# e2e_wait_tray_icon NAME [TIMEOUT]: wait until a spawned program's tray icon is docked; print it.
e2e_wait_tray_icon() {
    local timeout
    timeout=$(e2e_timeout "${2:-10}")
    xs_wait_until "$timeout" e2e_tray_icon_of "$1" >/dev/null || return 1
    e2e_tray_icon_of "$1"
}

# e2e_click WINDOW X Y BUTTON: move the pointer to X,Y inside WINDOW and click mouse button 1, 2
# or 3, or "double" for a double click of button 1. The events are real pointer events (XTEST).
e2e_click() {
    xdotool mousemove --window "$1" "$2" "$3" || return 1
    if [[ $4 == double ]]; then
        xdotool click --repeat 2 --delay 80 1
    else
        xdotool click "$4"
    fi
}

# e2e_click_tray WINDOW BUTTON: click the middle of a tray icon (see e2e_click for BUTTON).
e2e_click_tray() {
    local WIDTH=22 HEIGHT=22
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=[0-9]+$')"
    e2e_click "$1" $((WIDTH / 2)) $((HEIGHT / 2)) "$2"
}

# e2e_screenshot NAME: save the whole screen as $E2E_ARTEFACTS/NAME.png and print that path.
e2e_screenshot() {
    local file=$E2E_ARTEFACTS/$1.png
    xs_screenshot "$file" || return 1
    echo "$file"
}

# e2e_sql DATABASE SQL: run SQL on an SQLite file with the sqlite3 shell; rows one a line, columns
# separated by "|". Read it once the program that owns the file has ended. The query runs on a copy
# (with its write-ahead log, if one is left): merely opening a WAL database leaves -wal and -shm
# files beside it, and a missing file would be created empty.
e2e_sql() {
    if [[ ! -f $1 ]]; then
        echo "e2e_sql: no database $1" >&2
        return 1
    fi
    local copy status=0
    copy=$(mktemp -d "$E2E_RUN/sql.XXXXXX")
    cp "$1" "$copy/db"
    [[ ! -f $1-wal ]] || cp "$1-wal" "$copy/db-wal"
    sqlite3 -batch -bail -noheader "$copy/db" "$2" || status=$?
    rm -rf "$copy"
    return "$status"
}
