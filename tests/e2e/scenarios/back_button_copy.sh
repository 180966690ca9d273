#!/usr/bin/env bash
# "Copy" on the back button: the X button never reaches the application, which gets
# Ctrl down, C down, C up, Ctrl up instead, after the release.
source "$(dirname "$0")/../lib.sh" "$@"
e2e_require_env
e2e_start_probe

press_back() {
  e2e_mark
  xdotool click 8
  e2e_sync
}

press_back
e2e_quiet 2
e2e_same "without the monitor" "$(e2e_msgs)" "XDOWN data=1" "XUP data=1"
e2e_same "synthesised without the monitor" "$(e2e_injected)"

e2e_install
e2e_tool clear >/dev/null
e2e_start_monitor
e2e_tool button 4 combo 2 67 0 >/dev/null || e2e_fail "profile not written"
e2e_reload

press_back
e2e_expect 10 'LLK UP vk=162 ext=0 inj=1'
e2e_quiet 2
e2e_same "synthesised" "$(e2e_injected)" \
  "LLK DOWN vk=162 ext=0 inj=1" "LLK DOWN vk=67 ext=0 inj=1" "LLK UP vk=67 ext=0 inj=1" "LLK UP vk=162 ext=0 inj=1"
[ "$(e2e_count 'MSG X')" -eq 0 ] || e2e_fail "the back button reached the application"
e2e_pass
