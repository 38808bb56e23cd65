#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs shellcheck on the project's shell scripts: the executable ones in scripts/, the test scripts
# (their settings are in tests/.shellcheckrc) and CI's. Fails on any finding.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
command -v shellcheck >/dev/null || {
    echo "shellcheck is not installed (scripts/install-deps test)" >&2
    exit 1
}
scripts=()
for file in scripts/*; do
    [[ -f $file && -x $file ]] && scripts+=("$file")
done
shellcheck -x "${scripts[@]}" tests/e2e/*.sh tests/package/*.sh tests/build/*.sh tests/support/*.sh .ci/run
