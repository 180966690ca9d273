#!/usr/bin/env bash
# F13 held, then F15: one absolute move to the centre of the 1280 x 1024 screen, and the
# application receives neither key.
source "$(dirname "$0")/../lib.sh" "$@"
e2e_require_env
e2e_start_probe
e2e_require_f13_f15

chord() {
  e2e_mark
  xdotool keydown F13 keydown F15 keyup F15 keyup F13
  e2e_sync
}

chord
e2e_quiet 2
[ "$(e2e_count 'MSG KEYDOWN vk=126 ')" -eq 1 ] || e2e_fail "F15 did not reach the probe without the monitor"
[ "$(e2e_count 'inj=1')" -eq 0 ] || e2e_fail "something was synthesised without the monitor"

e2e_install
e2e_tool clear >/dev/null
e2e_start_monitor

chord
e2e_expect 10 'LLM MOVE x=640 y=512 data=0 inj=1'
e2e_quiet 2
e2e_same "synthesised" "$(e2e_injected)" "LLM MOVE x=640 y=512 data=0 inj=1"
[ "$(e2e_count 'MSG KEY(DOWN|UP) vk=12[46] ')" -eq 0 ] || e2e_fail "F13 or F15 reached the application"
e2e_pass
