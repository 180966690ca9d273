#!/usr/bin/env bash
# A wheel direction given a function that follows a button (a single key, a mouse click): the
# hook reports a notch only as pressed and the monitor makes a press and a release of it. Each
# notch must give the function's down and then its up, so that after a run of notches nothing
# stays held, neither for a program's low-level hook nor for the system's key state.
source "$(dirname "$0")/../lib.sh" "$@"
e2e_require_env
e2e_start_probe

NOTCHES=5

e2e_mark
xdotool click 4 click 5
e2e_sync
e2e_same "without the monitor" "$(e2e_msgs)" "WHEEL data=120" "WHEEL data=-120"

e2e_install
e2e_tool clear >/dev/null
e2e_start_monitor

# wheel button | X button | function (profile tool words) | what goes down | what comes up
CASES=(
  "6|4|single 160 0|LLK DOWN vk=160 ext=0 inj=1|LLK UP vk=160 ext=0 inj=1"
  "7|5|mouse 1|LLM LDOWN data=0 inj=1|LLM LUP data=0 inj=1"
  "6|4|mouse 2|LLM RDOWN data=0 inj=1|LLM RUP data=0 inj=1"
  "7|5|mouse 3|LLM MDOWN data=0 inj=1|LLM MUP data=0 inj=1"
  "6|4|mouse 4|LLM XDOWN data=1 inj=1|LLM XUP data=1 inj=1"
  "7|5|mouse 5|LLM XDOWN data=2 inj=1|LLM XUP data=2 inj=1"
)

injected() { e2e_injected | sed -E 's/ x=-?[0-9]+ y=-?[0-9]+//'; }
ups_seen() { [ "$(injected | grep -cxF -- "$1")" -ge "$NOTCHES" ]; }

for case in "${CASES[@]}"; do
  IFS='|' read -r button xbutton function down up <<<"$case"
  what="button $button as $function"
  # shellcheck disable=SC2086  # the function is several words of the tool's command line
  e2e_tool button "$button" $function >/dev/null || e2e_fail "$what: profile not written"
  e2e_reload

  e2e_mark
  xdotool click --repeat "$NOTCHES" --delay 40 "$xbutton"
  e2e_until 10 ups_seen "$up" || e2e_fail "$what: fewer than $NOTCHES releases after $NOTCHES notches"
  e2e_quiet 2
  e2e_expect_nothing_held "$what"
  expected=()
  for _ in $(seq "$NOTCHES"); do expected+=("$down" "$up"); done
  e2e_same "$what: synthesised" "$(injected)" "${expected[@]}"
  [ "$(e2e_count 'MSG H?WHEEL')" -eq 0 ] || e2e_fail "$what: the wheel reached the application"
done
e2e_pass
