#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Makefile's `run` and `package` recipes build named targets only, not everything: each list must
# produce both programs, the start program (src/pexo) and the instance program it becomes
# (libexec/pexo/pexo). Ninja tells which commands build a list of targets from nothing, without
# building anything.
set -euo pipefail

build_dir=${PEXO_BUILD_DIR:?set by CTest}
makefile=${PEXO_SOURCE_DIR:?set by CTest}/Makefile
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# targets_of RECIPE: the --target list of the recipe's cmake --build line.
targets_of() {
    awk -v recipe="$1:" '
        $1 == recipe { inside = 1; next }
        inside && /^[^\t]/ { inside = 0 }
        inside && /cmake --build/ { sub(/.*--target /, ""); print; exit }' "$makefile"
}

for recipe in run package; do
    targets=$(targets_of "$recipe")
    [[ -n $targets ]] || fail "the Makefile's $recipe recipe names no --target"
    read -r -a names <<<"$targets"
    commands=$(ninja -C "$build_dir" -t commands "${names[@]}") ||
        fail "ninja does not know the targets of '$recipe': ${names[*]}"
    for program in src/pexo libexec/pexo/pexo; do
        grep -qE -- "-o $program( |\$)" <<<"$commands" ||
            fail "make $recipe (--target ${names[*]}) does not link $program"
    done
    echo "make $recipe links both programs (--target ${names[*]})"
done
echo "PASS"
