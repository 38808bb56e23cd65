# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Shell library (bash, sourced after lib.sh) for the end-to-end tests of the pexo program itself.

# app_start NAME [--cwd DIR]: start pexo (PEXO_BIN) as NAME and wait until its window "Pexo" is
# mapped and its tray icon docked; the window's id is left in APP_WINDOW. False when either never
# appears. (Not for $(...): the command substitution would wait for the program to end.)
# shellcheck disable=SC2034 # APP_WINDOW is read by the tests
app_start() {
    local name=$1
    shift
    APP_WINDOW=
    e2e_spawn "$name" "$@" "$PEXO_BIN"
    APP_WINDOW=$(e2e_wait_window Pexo 30) || return 1
    e2e_wait_tray_icon "$name" 30 >/dev/null
}

# app_round_trip [PROGRAM]: send the running pexo a command that changes nothing it shows (an export
# to a throw-away file; PROGRAM is the start program, default PEXO_BIN, started in $E2E_WORK) and
# wait for its answer. The program has then handled everything that reached it before: what it has not
# done by now it will not do in reply to that.
app_round_trip() {
    local program=${1:-$PEXO_BIN} status
    e2e_spawn round-trip "$program" --export "$E2E_RUN/round-trip.json"
    status=$(e2e_wait_exit round-trip 30) || return 1
    [[ $status == 0 && -s $E2E_RUN/round-trip.json ]]
}

# app_copy_program FOLDER: a copy of the program in FOLDER (another file, as another build would be):
# the start program in FOLDER/bin, its instance program at the same place relative to it as in the
# build. Prints the copy's start program.
app_copy_program() {
    local start=$1/bin/pexo relative
    relative=$(realpath --relative-to="$(dirname "$PEXO_BIN")" "$PEXO_INSTANCE_BIN")
    mkdir -p "$1/bin"
    mkdir -p "$(dirname "$1/bin/$relative")"
    cp "$PEXO_BIN" "$start"
    cp "$PEXO_INSTANCE_BIN" "$1/bin/$relative"
    echo "$start"
}

# app_rect WINDOW: "X Y WIDTH HEIGHT" of a window on the screen.
app_rect() {
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9-]+$')"
    echo "$X $Y $WIDTH $HEIGHT"
}

# app_close WINDOW: close a window the way a user does, through the window manager (Alt+F4 in
# openbox), which asks the program to close it; true once the window is unmapped. The key goes to
# the focused window, so it is pressed again should the focus have arrived late.
app_close() {
    for _ in 1 2 3; do
        xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
        xdotool key --clearmodifiers alt+F4
        e2e_wait_no_window Pexo 3 && return 0
    done
    return 1
}

# app_quit NAME: right-click the program's tray icon and print its exit code once it has ended.
app_quit() {
    local icon
    icon=$(e2e_tray_icon_of "$1") || return 1
    e2e_click_tray "$icon" 3 || return 1
    e2e_wait_exit "$1" 30
}

# app_colours SHOT WINDOW_RECT: the number of colours in a window's part of a screenshot.
app_colours() {
    local described
    # shellcheck disable=SC2086 # the rectangle is four words
    described=$("$(e2e_helper screenshot)" --describe "$1" $2) || return 1
    echo "${described##* }"
}

# app_count_colour SHOT RRGGBB WINDOW_RECT: how many pixels of that colour a window's part holds.
app_count_colour() {
    # shellcheck disable=SC2086 # the rectangle is four words
    "$(e2e_helper screenshot)" --count "$1" "$2" $3
}

# app_ini_array FILE: the "categories" entries of a config.ini as "id:isExpanded" words, in order.
app_ini_array() {
    local size i id expanded
    size=$(sed -n '/^\[categories\]/,/^\[/s/^size=//p' "$1")
    for ((i = 1; i <= ${size:-0}; i++)); do
        id=$(sed -n "/^\[categories\]/,/^\[/s/^$i\\\\id=//p" "$1")
        expanded=$(sed -n "/^\[categories\]/,/^\[/s/^$i\\\\isExpanded=//p" "$1")
        printf '%s:%s ' "$id" "$expanded"
    done
    echo
}

# app_shot_colours NAME WINDOW_RECT: a screenshot NAME.png in the artefacts; prints its window's colours.
app_shot_colours() {
    app_colours "$(e2e_screenshot "$1")" "$2"
}

# app_wait_colours NAME WINDOW_RECT TEST [TIMEOUT]: take screenshots NAME.png until the number of
# colours in the window passes TEST, an arithmetic expression on $colours (e.g. 'colours < 40');
# prints the last number. False when it never did.
app_wait_colours() {
    local name=$1 rect=$2 test=$3 deadline colours
    deadline=$(($(xs_now_us) + $(e2e_timeout "${4:-10}") * 1000000))
    while :; do
        colours=$(app_shot_colours "$name" "$rect") || return 1
        # shellcheck disable=SC2004 # the test is an expression, expanded before it is evaluated
        if (($test)); then
            echo "$colours"
            return 0
        fi
        (($(xs_now_us) < deadline)) || { echo "$colours"; return 1; }
        sleep 0.2
    done
}
