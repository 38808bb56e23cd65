#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The folders' direction is the build's, not a convention: a unit of a folder, compiled with exactly
# the flags the build gives it (compile_commands.json), cannot include a header of a folder that its
# library does not link, nor a Qt module that it does not link. Each case is compiled twice, once
# with an include its library may use, which must compile (so that a broken check cannot pass), and
# once with the forbidden one, which must not.
set -euo pipefail

build_dir=${PEXO_BUILD_DIR:?set by CTest}
source_dir=${PEXO_SOURCE_DIR:?set by CTest}
database=$build_dir/compile_commands.json
[[ -r $database ]] || { echo "FAIL: no $database" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# compile_command UNIT: the build's command for src/UNIT, as a shell command line.
compile_command() {
    local file=$source_dir/src/$1 previous='' line
    while IFS= read -r line; do
        if [[ $line == *"\"file\": \"$file\""* ]]; then
            line=${previous#*\"command\": \"}
            line=${line%\",}
            line=${line//\\\\/\\}
            printf '%s\n' "${line//\\\"/\"}"
            return 0
        fi
        previous=$line
    done <"$database"
    return 1
}

# compiles UNIT INCLUDE: whether a file holding only `#include INCLUDE` compiles as part of UNIT.
compiles() {
    local command probe=$work/probe.cpp
    command=$(compile_command "$1") || { echo "FAIL: no compile command for src/$1" >&2; exit 1; }
    printf '#include %s\n' "$2" >"$probe"
    command="${command% -o *} -fsyntax-only $probe"
    (cd "$build_dir" && bash -c "$command") >/dev/null 2>&1
}

failures=0
# UNIT  ALLOWED-INCLUDE  FORBIDDEN-INCLUDE
while read -r unit allowed forbidden; do
    [[ -z $unit || $unit == '#'* ]] && continue
    if ! compiles "$unit" "$allowed"; then
        echo "FAIL: src/$unit cannot include $allowed, which its library may use" >&2
        failures=$((failures + 1))
    elif compiles "$unit" "$forbidden"; then
        echo "FAIL: src/$unit can include $forbidden against the direction" >&2
        failures=$((failures + 1))
    else
        echo "ok: src/$unit may include $allowed, not $forbidden"
    fi
done <<'CASES'
system/currentUser.cpp          <QFile>                     "instance/OwnerLock.h"
instance/OwnerLock.cpp          "system/currentUser.h"      "start/CommandLine.h"
instance/OwnerLock.cpp          <QObject>                   <QGuiApplication>
start/StartProgram.cpp          "instance/OwnerLock.h"      <QWidget>
start/StartProgram.cpp          <QCoreApplication>          <QGuiApplication>
start/StartProgram.cpp          "system/currentUser.h"      "store/RunItem.h"
store/Category.cpp              "store/RunItem.h"           "launch/Launcher.h"
store/Category.cpp              <QSqlQuery>                 "icons/extractIcon.h"
store/Category.cpp              <QImage>                    <QWidget>
icons/IconReader.cpp            "system/BoundedReader.h"    "store/RunItem.h"
icons/IconReader.cpp            <QIcon>                     <QWidget>
desktop/DesktopEntry.cpp        "icons/extractIcon.h"       "launch/Launcher.h"
launch/Launcher.cpp             "store/RunItem.h"           "models/RunItemListModel.h"
launch/Launcher.cpp             <QDesktopServices>          <QWidget>
models/RunItemListModel.cpp     "store/RunItem.h"           "widgets/RunItemListWidget.h"
models/RunItemListModel.cpp     "icons/extractIcon.h"       "launch/RunItemStart.h"
widgets/MainWindow.cpp          "models/CategoryItemModel.h" "editing/EditHistory.h"
widgets/MainWindow.cpp          "store/RunItem.h"           "app/Application.h"
dialogs/EditDialog.cpp          "models/RunItemListModel.h" "widgets/MainWindow.h"
editing/EditHistory.cpp         "widgets/MainWindow.h"      "app/Application.h"
CASES

((failures == 0)) || { echo "FAIL: $failures cases" >&2; exit 1; }
echo PASS
