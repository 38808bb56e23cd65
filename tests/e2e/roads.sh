# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# shellcheck disable=SC2034 # the variables set here are read by the tests that source this file
# Shell library (bash, sourced after lib.sh and e2e_begin) for the end-to-end tests of the user's roads
# through the real program: a catalogue to start from, the program started and quit the way a user
# does, and the places on the screen to click.
#
# Places are found on the screen, not assumed: run items get icons of one plain colour each, and the
# probe helper finds an icon by its colour. The category tree is read from one column of the screen:
# inside the tree everything is the view's base colour except the one-pixel frames of the icon grids,
# so the runs along that column are, from the top, the tree's frame, then per category its row and its
# grid, then the empty rest of the tree. The filter field is the first run of the base colour above the
# tree, the tool bar what lies above the filter field; one row of the screen across the first grid gives
# the grids' left edge. Only the grid's own geometry is taken as known: icons on a 36 x 36 grid, left to
# right from the grid's top left corner.

ROADS_PROBE=$(e2e_helper screen_probe)
ROADS_DB=$E2E_WORK/Pexo.sqlite
ROADS_CELL=36

# The catalogue's tables as the program creates them.
ROADS_SCHEMA="
CREATE TABLE Category (cat_id INTEGER NOT NULL PRIMARY KEY ASC AUTOINCREMENT, position INTEGER NOT NULL,
    name varchar(128));
CREATE TABLE RunItem (ri_id INTEGER NOT NULL PRIMARY KEY ASC AUTOINCREMENT, cat_id INTEGER NOT NULL,
    position INTEGER NOT NULL, name varchar(128), filePath varchar(255), arguments varchar(255),
    workingDirectory varchar(255), iconPath varchar(255), iconData blob,
    FOREIGN KEY (cat_id) REFERENCES Category(cat_id));"

# roads_icon RRGGBB: path of a 32 x 32 PNG of that one colour (made on first use).
roads_icon() {
    local file=$E2E_WORK/icons/$1.png
    if [[ ! -f $file ]]; then
        mkdir -p "$E2E_WORK/icons"
        "$ROADS_PROBE" solid "$file" "$1" || e2e_fail "could not make the icon $1"
    fi
    echo "$file"
}

# roads_item CATEGORY POSITION NAME FILE ARGUMENTS DIRECTORY ICON_COLOUR: the SQL that inserts a run
# item whose stored icon is a plain square of ICON_COLOUR, and whose icon location names that square.
roads_item() {
    local icon
    icon=$(roads_icon "$7")
    printf "INSERT INTO RunItem
                (cat_id, position, name, filePath, arguments, workingDirectory, iconPath, iconData)
            VALUES (%d, %d, %s, %s, %s, %s, %s, readfile(%s));\n" \
        "$1" "$2" "$(roads_quote "$3")" "$(roads_quote "$4")" "$(roads_quote "$5")" "$(roads_quote "$6")" \
        "$(roads_quote "$icon:0")" "$(roads_quote "$icon")"
}

# roads_quote TEXT: TEXT as an SQL string literal.
roads_quote() {
    printf "'%s'" "${1//\'/\'\'}"
}

# roads_catalogue SQL: a new Pexo.sqlite in the working folder, filled by SQL, and a config.ini that
# opens every category (the program shows closed categories without their grids).
roads_catalogue() {
    rm -f "$ROADS_DB"
    sqlite3 -batch -bail "$ROADS_DB" "$ROADS_SCHEMA $1" || e2e_fail "could not write the catalogue"
    local ids id n=0
    ids=$(sqlite3 -batch "$ROADS_DB" 'SELECT cat_id FROM Category ORDER BY position')
    {
        echo '[categories]'
        for id in $ids; do
            n=$((n + 1))
            printf '%d\\id=%d\n%d\\isExpanded=true\n' "$n" "$id" "$n"
        done
        echo "size=$n"
    } >"$E2E_WORK/config.ini"
}

# roads_start [COMMAND PREFIX...]: start Pexo in the working folder (through the prefix, e.g. "env
# PATH=..."), wait for its window to be shown and focused and for its tray icon, and read the window's
# place: PEXO_WINDOW, PEXO_TRAY, and the client area CLIENT_LEFT, CLIENT_TOP, CLIENT_RIGHT and
# CLIENT_BOTTOM (inclusive). Keys typed later go where the focus is: the window must have it first.
roads_start() {
    e2e_spawn pexo "$@" "$PEXO_BIN"
    PEXO_WINDOW=$(e2e_wait_window Pexo 60) || e2e_fail "the main window never appeared"
    PEXO_TRAY=$(e2e_wait_tray_icon pexo 60) || e2e_fail "the tray icon was never docked"
    # shellcheck disable=SC2016 # expanded by eval at each try
    xs_wait_until "$(e2e_timeout 30)" eval '[[ $(e2e_active_window) == "$PEXO_WINDOW" ]]' ||
        e2e_fail "the main window did not get the focus"
    local info
    info=$(xwininfo -id "$PEXO_WINDOW")
    CLIENT_LEFT=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    CLIENT_TOP=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    CLIENT_RIGHT=$((CLIENT_LEFT + $(sed -n 's/^ *Width: *//p' <<<"$info") - 1))
    CLIENT_BOTTOM=$((CLIENT_TOP + $(sed -n 's/^ *Height: *//p' <<<"$info") - 1))
}

# roads_quit: quit through the tray icon's right click, as a user does; the program must end with 0.
roads_quit() {
    e2e_click_tray "$PEXO_TRAY" 3 || e2e_fail "could not click the tray icon"
    local status
    status=$(e2e_wait_exit pexo 60) || e2e_fail "Pexo still runs after a right click on its tray icon"
    e2e_assert_eq 0 "$status" "exit code of Pexo"
}

# roads_find RRGGBB...: true when every colour shows as a whole, plain 32 x 32 icon on the screen (a
# selected icon is tinted, a dragged one is translucent: neither counts); sets ICON_X[colour] and
# ICON_Y[colour] to the icon's centre.
declare -A ICON_X ICON_Y
roads_find() {
    local boxes colour x y w h i=1
    boxes=$("$ROADS_PROBE" find "$@") || return 1
    for colour in "$@"; do
        read -r x y w h < <(sed -n "${i}p" <<<"$boxes")
        i=$((i + 1))
        [[ $x != - && $w == 32 && $h == 32 ]] || return 1
        ICON_X[$colour]=$((x + 16)) ICON_Y[$colour]=$((y + 16))
    done
}

# roads_absent RRGGBB...: true when none of the colours shows anywhere on the screen.
roads_absent() {
    local boxes
    boxes=$("$ROADS_PROBE" find "$@") || return 1
    ! grep -qv '^-$' <<<"$boxes"
}

# roads_near RRGGBB X Y: true when the pixel at X,Y has that colour, plain or tinted as a selected icon
# is (each channel within 80 of the colour's). Asked of an icon's middle, it also holds for the current
# icon of a focused grid, whose focus frame covers the icon's edges.
roads_near() {
    local x y pixel wanted channel
    read -r x y pixel < <("$ROADS_PROBE" row "$3" "$2" "$2") || return 1
    [[ $pixel =~ ^[0-9a-f]{6}$ ]] || return 1
    wanted=$1
    for channel in 0 2 4; do
        local a=$((16#${pixel:channel:2})) b=$((16#${wanted:channel:2}))
        ((a - b <= 80 && b - a <= 80)) || return 1
    done
}

# roads_wait_icons RRGGBB...: wait until every colour shows as an icon (see roads_find).
roads_wait_icons() {
    xs_wait_until "$(e2e_timeout 30)" roads_find "$@" || e2e_fail "icons not shown: $*"
}

# roads_wait_gone RRGGBB...: wait until none of the colours shows.
roads_wait_gone() {
    xs_wait_until "$(e2e_timeout 30)" roads_absent "$@" || e2e_fail "icons still shown: $*"
}

# roads_layout: read the window's layout from the screen. Sets CATEGORY_Y[i] (the middle of the row of
# the i-th category, from 0), GRID_TOP[i] (the top frame line of its grid), CATEGORIES (their
# number), GRID_LEFT (the first pixel inside the grids' frames), FILTER_Y (the middle of the filter
# field) and TOOLBAR_Y (the middle of the tool bar). Every category must be open, and the tree must show
# its empty rest below the last grid.
declare -a CATEGORY_Y GRID_TOP
roads_layout() {
    # A column near the right edge: clear of icons, of category names and of the filter field's button,
    # inside the grids' frames.
    local x=$((CLIENT_RIGHT - 4))
    local -a first last colour
    local a b c
    while read -r a b c; do
        first+=("$a") last+=("$b") colour+=("$c")
    done < <("$ROADS_PROBE" column "$x" "$CLIENT_TOP" "$CLIENT_BOTTOM")
    local n=${#first[@]} i
    # thin I: the run is a frame line.
    thin() { (($1 >= 0 && $1 < n && last[$1] - first[$1] <= 1)); }
    # From the bottom: the status bar, then the tree's bottom frame line, then the tree's empty rest in
    # the view's base colour (white in the styles Qt brings).
    local bottom=-1
    for ((i = n - 1; i > 0; i--)); do
        if thin "$i" && ! thin $((i - 1)) && [[ ${colour[i - 1]} == ffffff ]]; then
            bottom=$i
            break
        fi
    done
    ((bottom > 0)) || return 1
    local base=${colour[bottom - 1]}
    # Upwards from the rest: (grid, line, row, line) per category until the tree's top frame line,
    # which has something other than the base colour above it.
    local -a rows=() tops=()
    i=$((bottom - 2)) # the line above the rest: the last grid's bottom line, or the tree's top frame
    CATEGORIES=0
    while thin "$i" && thin $((i - 2)) && [[ ${colour[i - 1]} == "$base" ]] && ! thin $((i - 3)) &&
        thin $((i - 4)); do
        # i: grid bottom line, i-1: grid inside, i-2: grid top line, i-3: category row, i-4: line above
        tops=("${first[i - 2]}" "${tops[@]}")
        rows=("$(((first[i - 3] + last[i - 3]) / 2))" "${rows[@]}")
        CATEGORIES=$((CATEGORIES + 1))
        i=$((i - 4))
    done
    ((CATEGORIES > 0)) || return 1
    GRID_TOP=("${tops[@]}") CATEGORY_Y=("${rows[@]}")
    # Across the first grid just below its top frame line, above its icons: the frame lines of the tree
    # and of the grid, then the grid's inside.
    GRID_LEFT=''
    while read -r a b c; do
        if [[ $c == "$base" ]]; then
            GRID_LEFT=$a
            break
        fi
    done < <("$ROADS_PROBE" row $((GRID_TOP[0] + 1)) "$CLIENT_LEFT" $((CLIENT_LEFT + 20)))
    [[ -n $GRID_LEFT ]] || return 1
    # The filter field: the first run of the base colour above the tree; its frame lines above it, and
    # the tool bar above those.
    for ((i = i - 1; i >= 0; i--)); do
        if [[ ${colour[i]} == "$base" ]] && ! thin "$i"; then
            FILTER_Y=$(((first[i] + last[i]) / 2))
            local j
            for ((j = i - 1; j > 0; j--)); do
                thin "$j" || break
            done
            TOOLBAR_Y=$(((CLIENT_TOP + last[j]) / 2))
            return 0
        fi
    done
    return 1
}

# roads_wait_layout CATEGORIES: wait until the tree shows that many open categories; sets the layout.
roads_wait_layout() {
    local wanted=$1
    xs_wait_until "$(e2e_timeout 30)" eval 'roads_layout && ((CATEGORIES == wanted))' ||
        e2e_fail "the tree does not show $1 open categories (read: ${CATEGORIES:-none})"
}

# roads_cell CATEGORY COLUMN: the middle of a cell of the first line of a category's grid, as "X Y".
roads_cell() {
    echo "$((GRID_LEFT + $2 * ROADS_CELL + ROADS_CELL / 2)) $((GRID_TOP[$1] + 1 + ROADS_CELL / 2))"
}

# roads_toolbar_button N: the middle of the N-th button (from 0) of the tool bar, as "X Y": the runs
# along the tool bar's middle line that differ from its background are the buttons' pictures (and the
# separators, which are too narrow to count).
roads_toolbar_button() {
    local a b c background='' n=0 in_icon=0 start=0
    while read -r a b c; do
        if [[ -z $background ]]; then
            background=$c
            continue
        fi
        if [[ $c == "$background" ]]; then
            # A gap of at least three pixels of background ends a picture.
            if ((in_icon && b - a >= 2)); then
                in_icon=0
                ((a - start >= 6)) || continue
                if ((n == $1)); then
                    echo "$(((start + a - 1) / 2)) $TOOLBAR_Y"
                    return 0
                fi
                n=$((n + 1))
            fi
        elif ((!in_icon)); then
            in_icon=1 start=$a
        fi
    done < <("$ROADS_PROBE" row "$TOOLBAR_Y" "$CLIENT_LEFT" "$CLIENT_RIGHT")
    return 1
}

# roads_click X Y BUTTON: a click at a place of the screen (BUTTON as for e2e_click: 1, 2, 3 or double).
roads_click() {
    xdotool mousemove "$1" "$2" || e2e_fail "xdotool could not move to $1,$2"
    if [[ $3 == double ]]; then
        xdotool click --repeat 2 --delay 80 1
    else
        xdotool click "$3"
    fi || e2e_fail "xdotool could not click at $1,$2"
}

# roads_drag X1 Y1 X2 Y2: press the left button at X1,Y1, move in steps to X2,Y2 and release there.
# The first step starts the drag; the drag finds its target only on a later move.
roads_drag() {
    xdotool mousemove "$1" "$2" mousedown 1 sleep 0.2 \
        mousemove $(($1 + 8)) $(($2 + 4)) sleep 0.2 \
        mousemove $((($1 + $3) / 2)) $((($2 + $4) / 2)) sleep 0.2 \
        mousemove $(($3 - 2)) "$4" sleep 0.2 \
        mousemove "$3" "$4" sleep 0.3 \
        mouseup 1 || e2e_fail "xdotool could not drag from $1,$2 to $3,$4"
}

# roads_sql SQL: query the catalogue while Pexo runs. The copy taken may catch a write half done, so
# this is only for waiting; what a test asserts is read once Pexo has ended (e2e_sql).
roads_sql() {
    e2e_sql "$ROADS_DB" "$1" 2>/dev/null
}

# roads_wait_sql SQL EXPECTED WHAT: wait until the query gives EXPECTED.
roads_wait_sql() {
    local query=$1 expected=$2 got
    # shellcheck disable=SC2016 # expanded by eval at each try
    if ! xs_wait_until "$(e2e_timeout 30)" eval '[[ $(roads_sql "$query") == "$expected" ]]'; then
        got=$(roads_sql "$1")
        e2e_fail "$3: expected '$2', got '$got'"
    fi
}

# roads_wait_dialog TITLE: wait for a dialog window of Pexo to be shown and to have the focus.
roads_wait_dialog() {
    local window
    window=$(e2e_wait_window "$1" 30) || e2e_fail "no window '$1'"
    # shellcheck disable=SC2016 # expanded by eval at each try
    xs_wait_until "$(e2e_timeout 10)" eval '[[ $(e2e_active_window) == "$window" ]]' ||
        e2e_fail "the window '$1' did not get the focus"
}

# roads_wait_menu: wait for a pop-up menu of Pexo: a window of its own that the window manager leaves
# alone (override-redirect), other than the tray icon.
roads_wait_menu() {
    # shellcheck disable=SC2016 # expanded by eval at each try
    xs_wait_until "$(e2e_timeout 10)" eval '[[ -n $(roads_popups) ]]' || e2e_fail "no pop-up menu appeared"
}

roads_popups() {
    local window
    for window in $(xdotool search --onlyvisible --pid "$(e2e_pid pexo)" 2>/dev/null); do
        ((window != PEXO_TRAY)) || continue
        [[ $(xwininfo -id "$window" 2>/dev/null) == *'Override Redirect State: yes'* ]] && echo "$window"
    done
    return 0
}

# roads_type TEXT: type into the focused field, replacing what it holds.
roads_type() {
    if ! xdotool key ctrl+a || ! xdotool type --delay 30 -- "$1"; then
        e2e_fail "xdotool could not type '$1'"
    fi
}
