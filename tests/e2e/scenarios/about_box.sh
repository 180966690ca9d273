#!/usr/bin/env bash
# About in the tray menu shows the about box: "About Kovra Mouse Driver" with a 482 x 249
# client area, drawn by its scene (a dark gradient and a green OK button). OK hides the box and
# the monitor keeps running. The screen shot stays in the work folder as about.png.
source "$(dirname "$0")/../lib.sh" "$@"
e2e_require_env
command -v import >/dev/null && command -v convert >/dev/null || e2e_skip "ImageMagick missing"
e2e_install
e2e_tool clear >/dev/null
e2e_start_monitor

about_window() { xdotool search --onlyvisible --name '^About Kovra Mouse Driver$' 2>/dev/null | head -n 1; }
about_hidden() { [ -z "$(about_window)" ]; }

# "R G B" of a pixel of the screen shot, in 0..255.
pixel() {
  convert "$E2E_WORK/about.png" -format '%[fx:int(255*p{'"$1,$2"'}.r)] %[fx:int(255*p{'"$1,$2"'}.g)] %[fx:int(255*p{'"$1,$2"'}.b)]' info:
}

# Whether the box is on the screen shot as its scene draws it: the button's face is green.
button_drawn() {
  timeout 10 import -window root "$E2E_WORK/about.png" >/dev/null 2>&1 || return 1
  local r g b
  read -r r g b <<<"$(pixel $((X + WIDTH - 112)) $((Y + HEIGHT - 20)))"
  [ "$g" -gt $((r + 40)) ] && [ "$g" -gt $((b + 40)) ]
}

about_hidden || e2e_fail "the about box shows before it was asked for"

# About is the first item of the tray icon's menu.
e2e_until 20 xdotool search --name 'Wine System Tray' >/dev/null 2>&1 || e2e_skip "no system tray window"
tray=$(xdotool search --name 'Wine System Tray' | head -1)
eval "$(xdotool getwindowgeometry --shell "$tray")"
# A first start in a fresh prefix can be slow to bring the menu up: ask again, as a user would,
# when no box came.
shown=0
for attempt in 1 2 3; do
  xdotool mousemove $((X + 8)) $((Y + 8)) click 3
  e2e_until 10 xdotool search --class '#32768' >/dev/null 2>&1 || true
  xdotool key Down Return
  if e2e_until 10 about_window >/dev/null; then
    shown=1
    break
  fi
  e2e_log "attempt $attempt: no about box yet"
  xdotool key Escape
done
[ "$shown" = 1 ] || e2e_fail "no about box after About"
win=$(about_window)
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$WIDTH" = 482 ] && [ "$HEIGHT" = 249 ] || e2e_fail "client area is ${WIDTH}x${HEIGHT}"

e2e_until 10 button_drawn || e2e_fail "the OK button was not drawn (pixel $(pixel $((X + WIDTH - 112)) $((Y + HEIGHT - 20))))"
# The background: a gradient from top to bottom, neither black nor white (the scene's, not an
# empty window's).
read -r r1 g1 b1 <<<"$(pixel $((X + WIDTH - 40)) $((Y + 12)))"
read -r r2 g2 b2 <<<"$(pixel $((X + WIDTH - 40)) $((Y + HEIGHT - 70)))"
e2e_log "background top $r1,$g1,$b1 bottom $r2,$g2,$b2"
for c in "$r1 $g1 $b1" "$r2 $g2 $b2"; do
  [ "$c" != "0 0 0" ] && [ "$c" != "255 255 255" ] || e2e_fail "background pixel $c is not the scene's"
done
[ $((r1 + g1 + b1)) -gt $((r2 + g2 + b2 + 15)) ] || e2e_fail "no gradient: top $r1,$g1,$b1, bottom $r2,$g2,$b2"

xdotool mousemove $((X + WIDTH - 68)) $((Y + HEIGHT - 27)) click 1
e2e_until 10 about_hidden || e2e_fail "OK did not hide the about box"
e2e_gone "$E2E_MONITOR_PID" && e2e_fail "the monitor ended with the about box"
e2e_tool wait-window TKovraMonitorMainForm 5000 >/dev/null || e2e_fail "the monitor's window is gone"
e2e_pass
