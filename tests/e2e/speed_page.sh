# Sourced by the speed page's scenarios after lib.sh: where the "Advanced Setting" controls sit
# in the configurator's window, and the steps a user takes there. The window's own buttons
# (Apply, Discard, close) are the button page's.
source "${BASH_SOURCE[0]%/*}/button_page.sh"

# A speed bar's track runs from 5 pixels in to 5 pixels before its end; its thumb's centre
# stands at min + (x - left) / 96 of the range.
SPEED_TRACKING_X=282
SPEED_TRACKING_Y=338
SPEED_SCROLLING_X=282
SPEED_SCROLLING_Y=397
SPEED_DOUBLE_X=505
SPEED_DOUBLE_Y=338
SPEED_TEST_X=558 # the double-click picture
SPEED_TEST_Y=407
SPEED_PAGE_X=420 # a point of the page that takes no click, for the wheel
SPEED_PAGE_Y=300
# With the page scrolled to its end (two wheel notches), the pointer pictures' strip: picture
# n's centre at x = 300 + 50 (n - 1).
SPEED_STRIP_Y=409
# The strip's scroll buttons, and its offset at the far right: 17 pictures of 50 less the 301
# it shows.
SPEED_SCROLL_LEFT_X=259
SPEED_SCROLL_RIGHT_X=592
SPEED_STRIP_END=549

# A monitor running on an empty store, then the configurator's window on the display; the
# arguments are e2e_begin_config's.
speed_start() {
  e2e_begin_config "$@"
  page_start
}

# The window x of value V of a bar at X whose range is MIN..MAX.
speed_bar_x() { echo $(($1 + 5 + 96 * ($2 - $3) / ($4 - $3))); }

# Drags a bar (X Y MIN MAX) from value FROM to value TO, step by step as a hand does.
speed_drag() {
  local x="$1" y="$2" min="$3" max="$4" from="$5" to="$6" v step
  step=$(((max - min) / 20))
  [ "$step" -gt 0 ] || step=1
  xdotool mousemove $((WX + $(speed_bar_x "$x" "$from" "$min" "$max"))) $((WY + y))
  sleep 0.2
  xdotool mousedown 1
  v="$from"
  while [ "$v" != "$to" ]; do
    if [ "$v" -lt "$to" ]; then v=$((v + step > to ? to : v + step)); else v=$((v - step < to ? to : v - step)); fi
    xdotool mousemove $((WX + $(speed_bar_x "$x" "$v" "$min" "$max"))) $((WY + y))
    sleep 0.03
  done
  sleep 0.2
  xdotool mouseup 1
  sleep 0.3
}

# The system's pointer settings as another program reads them ("dblclick 900" ...).
speed_query() { "$E2E_WINE" "$E2E_BIN/kxmousequery.exe" "$@" 2>>"$E2E_WORK/tool.err" | tr -d '\r'; }
# Waits up to 10 s until every NAME reads VALUE; fails with what was read.
speed_expect() {
  local got
  got=$(speed_query wait 10000 "$@") || e2e_fail "the system did not take $* (read: $(echo $got))"
}

# Scrolls the "Advanced Setting" page to its end, where the pointer pictures are.
speed_show_pointer_page() {
  xdotool mousemove $((WX + SPEED_PAGE_X)) $((WY + SPEED_PAGE_Y))
  sleep 0.2
  xdotool click 5 click 5
  sleep 0.5
}
