#!/usr/bin/env bash
# Tracking and scrolling reach the system only on Apply: after moving tracking from 10 to 15 and
# scrolling from 3 to 8 another program still reads the old values; after Apply it reads the
# new ones, and acceleration is off (the default profile's row). The prefix keeps what an
# earlier run applied, so the targets are chosen to differ from what the system holds.
source "$(dirname "$0")/../lib.sh" "$@"
source "$(dirname "$0")/../speed_page.sh"
speed_start "$E2E_BIN/kxmousequery.exe" "kxmousequery.exe not built"
before=$(speed_query)
speed=15 wheel=8
[ "$(sed -n 's/^speed //p' <<<"$before")" = 15 ] && speed=16
[ "$(sed -n 's/^wheel //p' <<<"$before")" = 8 ] && wheel=9
speed_drag "$SPEED_TRACKING_X" "$SPEED_TRACKING_Y" 0 20 10 "$speed"
speed_drag "$SPEED_SCROLLING_X" "$SPEED_SCROLLING_Y" 0 20 3 "$wheel"
e2e_shot_still speed_moved
[ "$(speed_query)" = "$before" ] || e2e_fail "the speeds reached the system before Apply"
page_apply
speed_expect speed "$speed" wheel "$wheel"
[ "$(speed_query | sed -n 's/^mouse //p')" = "0 0 0" ] || e2e_fail "acceleration is not off"
e2e_pass
