#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program as an ordinary user, for the test cases about file permissions, which bind
# everyone but the superuser.
#
#   tests/support/as-ordinary-user.sh PROGRAM [ARGS...]
#
# Run by root while the user PEXO_TEST_USER (default pexo-ci; .ci/run creates it) exists, PROGRAM
# runs as that user, with the environment it was given except for a HOME and an XDG_RUNTIME_DIR of
# its own (made here, removed afterwards). Otherwise PROGRAM runs as it is: an ordinary user needs
# nothing more, and root without that user gets the test's own message that the cases are skipped.
# The exit code is PROGRAM's; 125 when the user cannot reach PROGRAM.
set -euo pipefail

(($#)) || { echo "usage: $0 PROGRAM [ARGS...]" >&2; exit 2; }
user=${PEXO_TEST_USER:-pexo-ci}
if [[ $(id -u) -ne 0 ]] || ! id -u "$user" >/dev/null 2>&1; then
    exec "$@"
fi

uid=$(id -u "$user")
gid=$(id -g "$user")
as_user() {
    setpriv --reuid="$uid" --regid="$gid" --init-groups -- "$@"
}
if ! as_user test -x "$1"; then
    echo "$0: the user $user cannot run $1: every folder above it needs search permission for others" >&2
    exit 125
fi

home=$(mktemp -d "${TMPDIR:-/tmp}/pexo-$user-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir "$home/runtime"
chmod 0700 "$home" "$home/runtime"
chown -R "$uid:$gid" "$home"

status=0
# The test's temporary files go to a folder the user may write; /tmp is such a folder.
HOME=$home XDG_RUNTIME_DIR=$home/runtime TMPDIR=/tmp as_user "$@" || status=$?
exit "$status"
