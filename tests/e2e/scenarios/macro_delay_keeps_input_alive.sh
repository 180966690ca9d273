#!/usr/bin/env bash
# A macro with a 2-second delay: while it waits, the pointer keeps moving (the hooks are still
# answered) and a second click of the button is still intercepted; that click takes over from
# the running macro instead of playing inside it.
source "$(dirname "$0")/../lib.sh" "$@"
e2e_require_env
e2e_start_probe

e2e_mark
xdotool click 8
e2e_sync
e2e_same "without the monitor" "$(e2e_msgs)" "XDOWN data=1" "XUP data=1"

e2e_install
e2e_tool clear >/dev/null
e2e_start_monitor
# A down, A up, 2000 ms, B down, B up.
e2e_tool button 4 macro 4:1:65:0 4:0:65:0 6:0:208:7 4:1:66:0 4:0:66:0 >/dev/null || e2e_fail "profile not written"
e2e_reload

e2e_mark
xdotool click 8
e2e_expect 10 'LLK UP vk=65 ext=0 inj=1'
start=$(date +%s%N)
# Inside the delay: moves reach the application promptly, and the button stays intercepted.
xdotool mousemove 300 300
e2e_until 1 e2e_seen 'MSG MOVE x=300 y=300' || e2e_fail "the pointer stalled during the macro's delay"
xdotool click 8
e2e_sync
elapsed=$((($(date +%s%N) - start) / 1000000))
[ "$elapsed" -lt 1800 ] || e2e_log "note: the checks inside the delay took ${elapsed} ms"
[ "$(e2e_count 'MSG X')" -eq 0 ] || e2e_fail "the back button reached the application during the macro"
# The second click stops the first run at its next step, after the delay and before B, and
# then plays the macro in full: B is sent once, by the second run.
e2e_expect 15 'LLK UP vk=66 ext=0 inj=1'
e2e_quiet 3
e2e_same "synthesised" "$(e2e_injected | grep LLK)" \
  "LLK DOWN vk=65 ext=0 inj=1" "LLK UP vk=65 ext=0 inj=1" \
  "LLK DOWN vk=65 ext=0 inj=1" "LLK UP vk=65 ext=0 inj=1" \
  "LLK DOWN vk=66 ext=0 inj=1" "LLK UP vk=66 ext=0 inj=1"
e2e_expect_nothing_held "after both runs"
e2e_pass
