#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The harness's own check of its process and file functions: exit codes and output of spawned
# programs (a normal end, a signal, one that still runs), the fresh working folder and HOME, and
# reading an SQLite file in the state a program leaves it (write-ahead log, exclusive locking)
# without changing the folder. It also runs in a session without window manager and tray host.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin --no-tray --no-wm

e2e_assert_eq "$E2E_WORK" "$PWD" "current folder"
e2e_assert_eq "" "$(ls -A)" "contents of the fresh working folder"
[[ -d $HOME && $HOME != "$E2E_WORK"* && -z $(ls -A "$HOME") ]] || e2e_fail "HOME is not a fresh folder of its own: $HOME"
[[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>&1) != *'window id'* ]] || e2e_fail "a window manager runs"

e2e_spawn seven sh -c 'echo to stdout; echo to stderr >&2; exit 7'
e2e_assert_eq 7 "$(e2e_wait_exit seven)" "exit code"
e2e_assert_eq "to stdout" "$(cat "$(e2e_out seven)")" "standard output"
e2e_assert_eq "to stderr" "$(cat "$(e2e_err seven)")" "standard error"

e2e_spawn sleeper sleep 60
e2e_running sleeper || e2e_fail "a sleeping program does not count as running"
if e2e_wait_exit sleeper 1 >/dev/null; then
    e2e_fail "e2e_wait_exit reported the end of a program that still runs"
fi
e2e_kill sleeper TERM
e2e_assert_eq 143 "$(e2e_wait_exit sleeper)" "exit code after SIGTERM"
if e2e_running sleeper; then
    e2e_fail "an ended program counts as running"
fi

# A catalogue the way the program keeps it: WAL journal, exclusive locking, in a sub-folder.
mkdir catalogue
e2e_spawn writer --cwd catalogue sqlite3 Pexo.sqlite \
    "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;
     CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);
     INSERT INTO t (name) VALUES ('first'), ('with | bar');"
e2e_assert_eq 0 "$(e2e_wait_exit writer)" "exit code of sqlite3"
e2e_assert_eq $'1|first\n2|with | bar' "$(e2e_sql catalogue/Pexo.sqlite 'SELECT id, name FROM t ORDER BY id')" "rows read"
e2e_assert_eq "Pexo.sqlite" "$(ls -A catalogue)" "files beside the database after reading it"
if e2e_sql missing.sqlite 'SELECT 1' 2>/dev/null; then
    e2e_fail "e2e_sql read a database that does not exist"
fi
[[ ! -e missing.sqlite ]] || e2e_fail "e2e_sql created the database it was asked to read"
e2e_pass
