#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The harness's own check: a session started without a tray host offers no system tray, so a tray
# program ends at once with exit code 1 and shows nothing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin --no-tray

[[ -z $(e2e_tray_panel) ]] || e2e_fail "a tray host runs in a session without one"
e2e_spawn probe "$(e2e_helper tray_probe)"
status=$(e2e_wait_exit probe) || e2e_fail "the probe did not end without a tray"
e2e_assert_eq 1 "$status" "exit code without a system tray"
e2e_assert_eq "tray-available: false" "$(cat "$(e2e_out probe)")" "what the probe saw"
e2e_assert_eq "" "$(e2e_windows Probe)" "windows shown"

# The same session gains a tray once a tray host starts in it.
xs_start_tray || e2e_fail "trayer did not start"
e2e_spawn probe_again "$(e2e_helper tray_probe)"
e2e_wait_grep "$(e2e_out probe_again)" '^ready$' || e2e_fail "the probe did not start with a tray"
grep -qx 'tray-available: true' "$(e2e_out probe_again)" || e2e_fail "no tray after trayer started"
e2e_wait_tray_icon probe_again >/dev/null || e2e_fail "the icon was not docked"
e2e_pass
