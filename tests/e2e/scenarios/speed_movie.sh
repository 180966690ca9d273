#!/usr/bin/env bash
# Double-clicking the test picture shows the movie over it for 1.1 s; then the picture is back.
source "$(dirname "$0")/../lib.sh" "$@"
source "$(dirname "$0")/../speed_page.sh"
speed_start images/DBTest.swf "the movie is not built"
xdotool mousemove $((WX + SPEED_TEST_X)) $((WY + SPEED_TEST_Y))
sleep 0.3
e2e_shot before_movie
xdotool click --repeat 2 --delay 80 1
sleep 0.4
e2e_shot movie_frame
changed=$(e2e_region_diff before_movie movie_frame $((WX + 526)) $((WY + 378)) 65 59)
[ "${changed:-0}" -gt 100 ] || e2e_fail "no movie over the picture ($changed pixels changed)"
sleep 2
e2e_shot after_movie
[ "$(e2e_region_diff before_movie after_movie $((WX + 506)) $((WY + 378)) 104 59)" -lt 20 ] ||
  e2e_fail "the movie did not go after its time"
e2e_pass
