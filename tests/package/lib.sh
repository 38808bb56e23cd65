# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Shell library (bash, sourced) for the Debian package's tests: the package that the package_build
# test made ($PEXO_PACKAGE_DIR), and pass/fail reporting.
set -euo pipefail

PACKAGE_TEST=$(basename "$0" .sh)
PACKAGE_TEST=${PACKAGE_TEST#test_}

# package_fail MESSAGE...: end the test as failed.
package_fail() {
    echo "FAIL: package $PACKAGE_TEST: $*" >&2
    exit 1
}

# package_skip REASON...: end the test as skipped (CTest's SKIP_RETURN_CODE).
package_skip() {
    echo "SKIP: package $PACKAGE_TEST: $*"
    exit 77
}

# package_pass: end the test successfully.
package_pass() {
    echo "PASS: package $PACKAGE_TEST"
    exit 0
}

# package_deb: the one package file in $PEXO_PACKAGE_DIR.
package_deb() {
    local debs=("${PEXO_PACKAGE_DIR:?set by CTest}"/pexo_*.deb)
    [[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || package_fail "expected one pexo_*.deb in $PEXO_PACKAGE_DIR, found: ${debs[*]}"
    echo "${debs[0]}"
}
