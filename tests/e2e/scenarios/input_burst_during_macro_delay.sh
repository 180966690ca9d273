#!/usr/bin/env bash
# A burst of physical input while a macro waits out a 2-second delay: pointer moves, clicks of
# a button that keeps its own function and wheel notches. The hooks keep answering through the
# delay, so the pointer moves and the clicks land while the macro waits; none of it is lost or
# taken for the remapped button; the macro then finishes, the remapped button is still
# intercepted afterwards, and nothing is left held.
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

MACRO=("LLK DOWN vk=65 ext=0 inj=1" "LLK UP vk=65 ext=0 inj=1" "LLK DOWN vk=66 ext=0 inj=1" "LLK UP vk=66 ext=0 inj=1")

# 1000 actions on one command line, so they come as fast as xdotool makes them: in each round a
# move, a left click, another move and a wheel notch (up and down in turn). The points stay
# clear of the tray at the top left and of the sync points.
ROUNDS=250
burst=()
for ((i = 0; i < ROUNDS; i++)); do
  burst+=(mousemove $((200 + i * 3)) $((200 + i % 50 * 10)) click --delay 0 1)
  burst+=(mousemove $((210 + i * 3)) $((705 - i % 50 * 10)) click --delay 0 $((4 + i % 2)))
done

# The probe's own clock (its first field) at the first line since the mark that matches.
probe_ms() { e2e_since | grep -m1 -E -- "$1" | cut -d' ' -f1 | cut -d. -f1; }
# How many lines since the mark match, between two probe times.
count_between() { e2e_since | awk -v from="$2" -v to="$3" -v re="$1" '$1 >= from && $1 <= to && $0 ~ re' | wc -l; }

e2e_mark
xdotool click 8
e2e_expect 10 'LLK UP vk=65 ext=0 inj=1'
start=$(date +%s%N)
xdotool "${burst[@]}"
burst_ms=$((($(date +%s%N) - start) / 1000000))
e2e_expect 20 'LLK UP vk=66 ext=0 inj=1'
e2e_sync
e2e_quiet 3

a_up=$(probe_ms 'LLK UP vk=65 ext=0 inj=1')
b_down=$(probe_ms 'LLK DOWN vk=66 ext=0 inj=1')
moves=$(count_between ' MSG MOVE ' "$a_up" "$b_down")
clicks=$(count_between ' MSG L(DOWN|DBL) ' "$a_up" "$b_down")
e2e_log "xdotool sent the burst in $burst_ms ms; during the $((b_down - a_up)) ms delay the application got $moves moves and $clicks clicks"
[ $((b_down - a_up)) -ge 1900 ] || e2e_fail "the macro's delay was cut short: $((b_down - a_up)) ms"
[ "$moves" -ge 20 ] || e2e_fail "the pointer stalled during the macro's delay ($moves moves reached the application)"
[ "$clicks" -ge 10 ] || e2e_fail "clicks stalled during the macro's delay ($clicks reached the application)"
# Every click and notch of the burst reached the application, one message each.
[ "$(e2e_count ' MSG L(DOWN|DBL) ')" -eq "$ROUNDS" ] || e2e_fail "left clicks lost: $(e2e_count ' MSG L(DOWN|DBL) ') of $ROUNDS"
[ "$(e2e_count ' MSG LUP ')" -eq "$ROUNDS" ] || e2e_fail "left releases lost: $(e2e_count ' MSG LUP ') of $ROUNDS"
[ "$(e2e_count ' MSG WHEEL x=[0-9]+ y=[0-9]+ data=120$')" -eq $((ROUNDS / 2)) ] || e2e_fail "wheel notches up lost"
[ "$(e2e_count ' MSG WHEEL x=[0-9]+ y=[0-9]+ data=-120$')" -eq $((ROUNDS / 2)) ] || e2e_fail "wheel notches down lost"
[ "$(e2e_count 'MSG X')" -eq 0 ] || e2e_fail "the back button reached the application"
e2e_same "synthesised during the burst" "$(e2e_injected | grep -v ' MOVE ')" "${MACRO[@]}"

# The back button is still the macro's after the burst.
e2e_mark
xdotool click 8
e2e_expect 10 'LLK UP vk=66 ext=0 inj=1'
e2e_sync
e2e_quiet 2
[ "$(e2e_count 'MSG X')" -eq 0 ] || e2e_fail "the back button reached the application after the burst"
e2e_same "synthesised after the burst" "$(e2e_injected)" "${MACRO[@]}"
e2e_expect_nothing_held "after the burst"
e2e_pass
