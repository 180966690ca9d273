#!/usr/bin/env bash
# "Single Key" Shift on the back button follows the button; when the profile is reloaded
# while the button is down, the monitor lets go of Shift at once, and the release that now
# passes through leaves nothing held.
source "$(dirname "$0")/../lib.sh" "$@"
e2e_require_env
e2e_start_probe

e2e_mark
xdotool mousedown 8
e2e_sync
xdotool mouseup 8
e2e_sync
e2e_same "without the monitor" "$(e2e_msgs)" "XDOWN data=1" "XUP data=1"

e2e_install
e2e_tool clear >/dev/null
e2e_start_monitor
e2e_tool button 4 single 160 0 >/dev/null || e2e_fail "profile not written"
e2e_reload

e2e_mark
xdotool mousedown 8
e2e_expect 10 'LLK DOWN vk=160 ext=0 inj=1'
# The back button gets its own function again while it is held.
e2e_tool button 4 mouse 4 >/dev/null || e2e_fail "profile not written"
e2e_reload
e2e_expect 10 'LLK UP vk=160 ext=0 inj=1'
xdotool mouseup 8
e2e_sync
e2e_quiet 2
e2e_same "synthesised" "$(e2e_injected)" "LLK DOWN vk=160 ext=0 inj=1" "LLK UP vk=160 ext=0 inj=1"
# The press was swallowed; the release, now native, reaches the application.
e2e_same "what the application got" "$(e2e_msgs | grep -v KEY)" "XUP data=1"
e2e_pass
