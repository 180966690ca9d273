#!/usr/bin/env bash
# "Wheel Down" on wheel up: one physical notch up gives exactly one notch down.
source "$(dirname "$0")/../lib.sh" "$@"
e2e_require_env
e2e_start_probe

notch_up() {
  e2e_mark
  xdotool click 4
  e2e_sync
}

notch_up
e2e_quiet 2
e2e_same "without the monitor" "$(e2e_msgs)" "WHEEL data=120"

e2e_install
e2e_tool clear >/dev/null
e2e_start_monitor
e2e_tool button 6 mouse 12 >/dev/null || e2e_fail "profile not written"
e2e_reload

notch_up
e2e_expect 10 'LLM WHEEL .*data=-120 inj=1'
e2e_quiet 2
e2e_same "synthesised" "$(e2e_injected | sed -E 's/ x=-?[0-9]+ y=-?[0-9]+//')" "LLM WHEEL data=-120 inj=1"
e2e_same "what the application got" "$(e2e_msgs)" "WHEEL data=-120"
e2e_pass
