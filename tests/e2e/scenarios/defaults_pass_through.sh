#!/usr/bin/env bash
# With every button at its default, every physical button, wheel notch and key reaches the
# application under the pointer unchanged, and the monitor synthesises nothing.
source "$(dirname "$0")/../lib.sh" "$@"

# X buttons 1..3 are left, middle, right; 8 and 9 back and forward; 4 and 5 wheel up and down.
# The left click comes last, well after the click that gave the probe the focus, so that the
# two do not make a double click.
inputs=("click 3" "click 2" "click 8" "click 9" "click 4" "click 5" "key a" "click 1")
expected=(
  "RDOWN data=0" "RUP data=0" "MDOWN data=0" "MUP data=0"
  "XDOWN data=1" "XUP data=1" "XDOWN data=2" "XUP data=2" "WHEEL data=120" "WHEEL data=-120"
  "KEYDOWN vk=65 ext=0" "KEYUP vk=65 ext=0" "LDOWN data=0" "LUP data=0"
)

press_all() {
  e2e_mark
  local i
  for i in "${inputs[@]}"; do
    # shellcheck disable=SC2086
    xdotool $i
    e2e_sync
  done
  e2e_quiet 3
}

e2e_require_env
e2e_start_probe

press_all
e2e_same "without the monitor" "$(e2e_msgs)" "${expected[@]}"

e2e_install
e2e_tool clear >/dev/null
e2e_start_monitor
press_all
e2e_same "with the monitor" "$(e2e_msgs)" "${expected[@]}"
e2e_same "synthesised" "$(e2e_injected)"
e2e_pass
