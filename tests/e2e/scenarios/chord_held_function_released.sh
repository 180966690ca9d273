#!/usr/bin/env bash
# The extra button (F13 held, then F15) given a function that follows a button: the keys give
# no release of the button, so the monitor makes one right after the press. Each chord must give
# the function's down and then its up, and after a few chords nothing stays held.
source "$(dirname "$0")/../lib.sh" "$@"
e2e_require_env
e2e_start_probe
e2e_require_f13_f15

CHORDS=3

e2e_install
e2e_tool clear >/dev/null
e2e_start_monitor

# function (profile tool words) | what goes down | what comes up
CASES=(
  "single 160 0|LLK DOWN vk=160 ext=0 inj=1|LLK UP vk=160 ext=0 inj=1"
  "mouse 1|LLM LDOWN data=0 inj=1|LLM LUP data=0 inj=1"
)

injected() { e2e_injected | sed -E 's/ x=-?[0-9]+ y=-?[0-9]+//'; }
ups_seen() { [ "$(injected | grep -cxF -- "$1")" -ge "$CHORDS" ]; }

for case in "${CASES[@]}"; do
  IFS='|' read -r function down up <<<"$case"
  what="the chord as $function"
  # shellcheck disable=SC2086  # the function is several words of the tool's command line
  e2e_tool button 8 $function >/dev/null || e2e_fail "$what: profile not written"
  e2e_reload

  e2e_mark
  for _ in $(seq "$CHORDS"); do xdotool keydown F13 keydown F15 keyup F15 keyup F13; done
  e2e_until 10 ups_seen "$up" || e2e_fail "$what: fewer than $CHORDS releases after $CHORDS chords"
  e2e_quiet 2
  e2e_expect_nothing_held "$what"
  expected=()
  for _ in $(seq "$CHORDS"); do expected+=("$down" "$up"); done
  e2e_same "$what: synthesised" "$(injected)" "${expected[@]}"
  [ "$(e2e_count 'MSG KEY(DOWN|UP) vk=12[46] ')" -eq 0 ] || e2e_fail "$what: F13 or F15 reached the application"
done
e2e_pass
