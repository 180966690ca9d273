#!/usr/bin/env bash
# The double-click bar: the stored time reaches the system when the configurator starts, and
# moving the bar sets the system's double-click time at once, as another program reads it (to
# the far left 900 ms, to the far right 200 ms); Discard leaves the last one in place.
source "$(dirname "$0")/../lib.sh" "$@"
source "$(dirname "$0")/../speed_page.sh"
speed_start "$E2E_BIN/kxmousequery.exe" "kxmousequery.exe not built"
speed_expect dblclick 550
e2e_shot_still speed_page

# The bar runs the other way: right is fast. 550 ms shows as 600.
speed_drag "$SPEED_DOUBLE_X" "$SPEED_DOUBLE_Y" 200 900 600 200
speed_expect dblclick 900
speed_drag "$SPEED_DOUBLE_X" "$SPEED_DOUBLE_Y" 200 900 200 900
speed_expect dblclick 200
e2e_shot_still speed_page_fast

e2e_config_click "$PAGE_DISCARD_X" "$PAGE_DISCARD_Y"
e2e_tool wait-gone TKovraMouseSetting 10000 >/dev/null || e2e_fail "Discard did not close the window"
speed_expect dblclick 200
e2e_pass
