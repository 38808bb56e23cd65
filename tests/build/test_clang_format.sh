#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every C++ file of the tree is laid out as .clang-format says, so that a change shows only what it
# changes. `clang-format -i FILE` mends a file.
set -euo pipefail
cd "${PEXO_SOURCE_DIR:?set by CTest}"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "SKIP: not a git checkout"; exit 77; }
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
((${#files[@]})) || { echo "FAIL: no C++ files found" >&2; exit 1; }
clang-format-14 --dry-run --Werror "${files[@]}"
echo "PASS: ${#files[@]} files as .clang-format lays them out"
