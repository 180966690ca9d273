#!/usr/bin/env bash
# "Copy" on the back button and "Single Key" A on the forward button, clicked one right after
# the other: the monitor carries the four button events out in the order they came, so Ctrl+C
# is delivered whole and A goes down before it comes up, and is not left held.
source "$(dirname "$0")/../lib.sh" "$@"
e2e_require_env
e2e_start_probe

e2e_mark
xdotool click 8 click 9
e2e_sync
e2e_same "without the monitor" "$(e2e_msgs)" "XDOWN data=1" "XUP data=1" "XDOWN data=2" "XUP data=2"

e2e_install
e2e_tool clear >/dev/null
e2e_start_monitor
e2e_tool button 4 combo 2 67 0 button 5 single 65 0 >/dev/null || e2e_fail "profile not written"
e2e_reload

# Twice: once with the forward click at once, once when the copy is already under way.
for gap in 0 30; do
  e2e_mark
  xdotool click 8 sleep "0.0$gap" click 9
  e2e_until 10 e2e_seen 'LLK UP vk=162 ext=0 inj=1' || e2e_fail "gap $gap ms: Ctrl+C never finished"
  e2e_until 10 e2e_seen 'LLK (DOWN|UP) vk=65 ext=0 inj=1' || e2e_fail "gap $gap ms: no A at all"
  e2e_quiet 2
  e2e_expect_nothing_held "gap $gap ms"
  e2e_same "gap $gap ms: synthesised" "$(e2e_injected)" \
    "LLK DOWN vk=162 ext=0 inj=1" "LLK DOWN vk=67 ext=0 inj=1" "LLK UP vk=67 ext=0 inj=1" "LLK UP vk=162 ext=0 inj=1" \
    "LLK DOWN vk=65 ext=0 inj=1" "LLK UP vk=65 ext=0 inj=1"
  # The probe has the keyboard focus, so it gets the keys as an application would.
  e2e_same "gap $gap ms: what the application got" "$(e2e_msgs)" \
    "KEYDOWN vk=17 ext=0" "KEYDOWN vk=67 ext=0" "KEYUP vk=67 ext=0" "KEYUP vk=17 ext=0" \
    "KEYDOWN vk=65 ext=0" "KEYUP vk=65 ext=0"
done
e2e_pass
