#!/usr/bin/env bash
# The speed page, the pointer page with a choice and a frame of the movie in Simplified Chinese:
# shots to look at for clipped or misplaced texts.
source "$(dirname "$0")/../lib.sh" "$@"
source "$(dirname "$0")/../button_page.sh"
source "$(dirname "$0")/../speed_page.sh"
e2e_require_env
e2e_install
[ -f "$E2E_APP/KovraConfigEx.exe" ] || e2e_skip "KovraConfigEx.exe not built"
e2e_tool clear >/dev/null
e2e_start_monitor
e2e_tool language 1 >/dev/null || e2e_fail "could not store the language"
page_start
[ "$(e2e_window TKovraMouseSetting title)" = "鼠标设置" ] || e2e_fail "the window did not open in Chinese"
e2e_shot_still speed_page_chinese
xdotool mousemove $((WX + SPEED_TEST_X)) $((WY + SPEED_TEST_Y)) click --repeat 2 --delay 80 1
sleep 0.4
e2e_shot movie_frame_chinese
sleep 1.5
speed_show_pointer_page
xdotool mousemove $((WX + 300 + 50 * 4)) $((WY + SPEED_STRIP_Y)) click 1
e2e_shot_still pointer_page_chinese
e2e_pass
