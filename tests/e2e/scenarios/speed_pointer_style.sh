#!/usr/bin/env bash
# The pointer style: clicking the third picture makes its cursor file the system's arrow at
# once, and the choice survives Apply and a new start of the configurator. This Wine accepts
# SetSystemCursor and changes nothing, so the call itself is what is checked: Wine names each
# call of it in its trace of the cursor channel.
export WINEDEBUG="-all,fixme+cursor"
source "$(dirname "$0")/../lib.sh" "$@"
source "$(dirname "$0")/../speed_page.sh"
speed_start "$E2E_BIN/kxmousequery.exe" "kxmousequery.exe not built" \
  images/cursors/png/arrow_i.png "the pointer pictures are not built"
arrow_calls() { grep -c 'SetSystemCursor.*7f00' "$E2E_WORK/config.out"; }
arrow_set() { [ "$(arrow_calls)" -ge 1 ]; }
[ "$(arrow_calls)" = 0 ] || e2e_fail "a fresh profile set an arrow"

speed_show_pointer_page
e2e_shot_still pointer_page
xdotool mousemove $((WX + 300 + 50 * 2)) $((WY + SPEED_STRIP_Y)) click 1
e2e_until 10 arrow_set || e2e_fail "clicking the picture set no arrow"
e2e_shot_still pointer_page_chosen
page_apply
speed_expect style 3

e2e_config_click "$PAGE_CLOSE_X" "$PAGE_CLOSE_Y"
e2e_tool wait-gone TKovraMouseSetting 10000 >/dev/null || e2e_fail "the configurator did not close"
e2e_tool wait-free KOVRAMOUSECONFIGCLASS 10000 >/dev/null
: >"$E2E_WORK/config.out"
page_start
e2e_until 10 arrow_set || e2e_fail "the stored style was not set again at start"
speed_show_pointer_page
e2e_shot_still pointer_page_restarted
# The mark stands on the third picture again.
[ "$(e2e_region_diff pointer_page_chosen pointer_page_restarted $((WX + 275)) $((WY + 383)) 301 52)" -lt 50 ] ||
  e2e_fail "the stored style is not marked after the new start"
speed_expect style 3
e2e_pass
