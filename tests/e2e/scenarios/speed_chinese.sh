#!/usr/bin/env bash
# The speed page, the pointer page with a choice and a frame of the movie in Simplified Chinese:
# shots to look at for clipped or misplaced texts.
source "$(dirname "$0")/../lib.sh" "$@"
source "$(dirname "$0")/../speed_page.sh"
e2e_begin_config
page_start_chinese
e2e_shot_still speed_page_chinese
xdotool mousemove $((WX + SPEED_TEST_X)) $((WY + SPEED_TEST_Y)) click --repeat 2 --delay 80 1
sleep 0.4
e2e_shot movie_frame_chinese
sleep 1.5
speed_show_pointer_page
xdotool mousemove $((WX + 300 + 50 * 4)) $((WY + SPEED_STRIP_Y)) click 1
e2e_shot_still pointer_page_chinese
e2e_pass
