#!/usr/bin/env bash
# A stored pointer style at the far right of the strip: the window opens with the strip scrolled
# to its picture. Choosing another picture sets that arrow at once; Discard puts the stored one
# back and the store keeps it. This Wine accepts SetSystemCursor and changes nothing, so the
# calls themselves are what is checked: Wine names each in its trace of the cursor channel.
export WINEDEBUG="-all,fixme+cursor"
source "$(dirname "$0")/../lib.sh" "$@"
source "$(dirname "$0")/../speed_page.sh"
e2e_begin_config "$E2E_BIN/kxmousequery.exe" "kxmousequery.exe not built" \
  images/cursors/png/cus_5_Arrow.png "the pointer pictures are not built"
e2e_tool style 17 >/dev/null || e2e_fail "could not store the pointer style"
arrow_calls() { grep -c 'SetSystemCursor.*7f00' "$E2E_WORK/config.out"; }
arrow_calls_above() { [ "$(arrow_calls)" -gt "$1" ]; }

page_start
e2e_until 10 arrow_calls_above 0 || e2e_fail "the stored style was not set at start"
speed_show_pointer_page
e2e_shot_still pointer_page_start
# Scrolled to its end by hand, the strip shows what it showed at start: the last picture, marked.
for _ in $(seq 14); do
  xdotool mousemove $((WX + SPEED_SCROLL_RIGHT_X)) $((WY + SPEED_STRIP_Y)) click 1
  sleep 0.1
done
e2e_shot_still pointer_page_end
[ "$(e2e_region_diff pointer_page_start pointer_page_end $((WX + 275)) $((WY + 383)) 301 52)" -lt 50 ] ||
  e2e_fail "the strip did not open at the stored picture"

# Picture 16, beside the last one at the strip's end.
chosen=$(arrow_calls)
xdotool mousemove $((WX + 300 + 50 * 15 - SPEED_STRIP_END)) $((WY + SPEED_STRIP_Y)) click 1
e2e_until 10 arrow_calls_above "$chosen" || e2e_fail "clicking the picture set no arrow"
e2e_shot_still pointer_page_chosen
chosen=$(arrow_calls)
e2e_config_click "$PAGE_DISCARD_X" "$PAGE_DISCARD_Y"
e2e_tool wait-gone TKovraMouseSetting 10000 >/dev/null || e2e_fail "Discard did not close the window"
e2e_until 10 arrow_calls_above "$chosen" || e2e_fail "Discard left the chosen arrow in place"
speed_expect style 17
e2e_pass
