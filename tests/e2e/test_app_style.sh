#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# "style.qss" in the working folder restyles the window: its bytes are Latin-1 text up to the first
# zero byte, so a rule before that byte is painted and a rule after it is not.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/app_lib.sh"
e2e_begin

# Bytes above 127 (not UTF-8) come first, then the tree's rule, the zero byte, and a rule that must
# never apply.
printf '/* caf\351 \377 */ QTreeView { background: #ff00ff; }\0QLineEdit { background: #00ff00; }\n' >style.qss

app_start pexo || e2e_fail "the program did not show its window and tray icon"
rect=$(app_rect "$APP_WINDOW")
deadline=$(($(xs_now_us) + $(e2e_timeout 10) * 1000000))
while :; do
    shot=$(e2e_screenshot final)
    magenta=$(app_count_colour "$shot" ff00ff "$rect")
    ((magenta > 1000 || $(xs_now_us) > deadline)) && break
    sleep 0.2
done
((magenta > 1000)) || e2e_fail "the rule before the zero byte was not applied: $magenta magenta pixels"
green=$(app_count_colour "$shot" 00ff00 "$rect")
e2e_assert_eq 0 "$green" "green pixels (the rule after the zero byte)"
e2e_assert_eq 0 "$(app_quit pexo)" "exit code after a right click"
e2e_pass
