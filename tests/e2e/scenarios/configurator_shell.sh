#!/usr/bin/env bash
# The configurator's window shell, one start without a monitor: it starts the monitor; the
# frame has transparent rounded corners and its columns and bottom buttons where they belong;
# keys in the language box change nothing; Simplified Chinese retranslates the window at once,
# is stored and reaches the monitor's tray menu; the background drags the window; the minimise
# button minimises it; WM_CONFIGCLOSE ends it at once without saving.
source "$(dirname "$0")/../lib.sh" "$@"
e2e_require_env
e2e_install
[ -f "$E2E_APP/KovraConfigEx.exe" ] || e2e_skip "KovraConfigEx.exe not built"
e2e_tool clear >/dev/null
[ "$(e2e_tool count TKovraMonitorMainForm)" = "count 0" ] || e2e_fail "a monitor is already running"

# Started without a monitor, the configurator starts one from its own folder. The pointer
# stays off the window: a button that appears under it is hot until Wine reports the pointer
# gone, which can take longer than two alike shots.
xdotool mousemove 5 1000
e2e_desktop '#2F5F8F'
e2e_start_config
e2e_tool wait-window TKovraMonitorMainForm 30000 >/dev/null || e2e_fail "the configurator started no monitor"
e2e_adopt_monitor
[ "$(e2e_tool count TKovraMonitorMainForm)" = "count 1" ] || e2e_fail "more than one monitor"
e2e_until 10 sh -c "'$E2E_WINE' '$E2E_BIN/kxprofiletool.exe' dump 2>/dev/null | grep -q '^language 0'" ||
  e2e_fail "the start stored no settings"
e2e_config_rect
e2e_log "window at $WX,$WY ${WW}x$WH"
[ "$WW" = 695 ] && [ "$WH" = 534 ] || e2e_fail "window is ${WW}x$WH"
e2e_shot_still 01-start

# The corners show the desktop, the frame just inside them its own colour.
desktop=$(e2e_pixel 01-start $((WX - 10)) $((WY - 10)))
[ "$desktop" = "47 95 143" ] || e2e_fail "the desktop is $desktop, not the colour given"
for corner in "0 0" "$((WW - 1)) 0" "0 $((WH - 1))" "$((WW - 1)) $((WH - 1))"; do
  read -r cx cy <<<"$corner"
  [ "$(e2e_pixel 01-start $((WX + cx)) $((WY + cy)))" = "$desktop" ] ||
    e2e_fail "corner $cx,$cy is not transparent: $(e2e_pixel 01-start $((WX + cx)) $((WY + cy))) over $desktop"
done
for inside in "9 9" "$((WW - 10)) 9" "9 $((WH - 10))" "$((WW - 10)) $((WH - 10))" "15 250" "$((WW / 2)) 15"; do
  read -r ix iy <<<"$inside"
  [ "$(e2e_pixel 01-start $((WX + ix)) $((WY + iy)))" != "$desktop" ] || e2e_fail "frame missing at $ix,$iy"
done

# The title-bar and bottom buttons, and a row of the button list, show their hot picture in
# exactly the box the layout gives them (frame padding 37/30/38/38, list column 161 wide).
while read -r name x y w h; do
  e2e_config_hover 01-start "02-hover-$name" "$x" "$y" "$w" "$h"
done <<'BOXES'
close 616 30 36 23
minimise 585 30 31 23
discard 547 457 100 39
apply 447 457 100 39
restore 314 457 133 39
row2 37 115 161 27
BOXES
xdotool mousemove 5 $((WY + WH + 40))

# Keys typed into the language box change nothing: the click that focuses it opens its list,
# which a second click on the box closes again.
e2e_config_click 510 44
e2e_config_wait_change 01-start 03-language-list 465 58 90 40
e2e_config_click 510 44
e2e_shot 03-language-closed
xdotool key Down Down Up End Return space z
e2e_shot_still 04-language-keys
e2e_tool dump | grep -q '^language 0$' || e2e_fail "keys in the language box changed the stored language"
[ "$(e2e_region_diff 01-start 04-language-keys "$WX" "$WY" "$WW" "$WH")" = 0 ] ||
  e2e_fail "keys in the language box changed the window"

# The monitor's tray menu, opened with a right click on its icon in Wine's tray window; its
# place and items as the tool reads them go to NAME.txt, a shot of it to NAME.png.
tray_menu() {
  e2e_until 20 xdotool search --name 'Wine System Tray' >/dev/null 2>&1 || e2e_skip "no system tray window"
  local tray X Y WIDTH HEIGHT SCREEN WINDOW
  tray=$(xdotool search --name 'Wine System Tray' | head -1)
  eval "$(xdotool getwindowgeometry --shell "$tray")"
  xdotool mousemove $((X + 8)) $((Y + 8)) click 3
  e2e_tool menu 10000 >"$E2E_WORK/$1.txt" || e2e_fail "the tray menu did not open"
  e2e_shot_still "$1"
  xdotool key Escape
  e2e_until 10 sh -c "! '$E2E_WINE' '$E2E_BIN/kxprofiletool.exe' menu 0 >/dev/null 2>&1" || e2e_fail "the tray menu stayed open"
}
tray_menu 05-tray-english

# Simplified Chinese, the second item of the box's list.
e2e_config_click 510 44
e2e_config_wait_change 01-start 06-language-list 465 58 90 40
e2e_config_click 510 83
e2e_until 10 sh -c "'$E2E_WINE' '$E2E_BIN/kxprofiletool.exe' dump 2>/dev/null | tr -d '\r' | grep -q '^language 1$'" ||
  e2e_fail "Simplified Chinese was not stored"
e2e_shot_still 06-chinese
tray_menu 07-tray-chinese
[ "$(e2e_window TKovraMouseSetting title)" = "鼠标设置" ] || e2e_fail "the application title was not translated"
[ "$(e2e_region_diff 01-start 06-chinese $((WX + 314)) $((WY + 457)) 333 39)" != 0 ] ||
  e2e_fail "the bottom buttons were not retranslated"
# The monitor reloads its language only on WM_PROFILECHANGED; its menu then reads differently.
read -r _ mx my mw mh <"$E2E_WORK/05-tray-english.txt"
[ "$(e2e_region_diff 05-tray-english 07-tray-chinese "$mx" "$my" "$mw" "$mh")" != 0 ] ||
  e2e_fail "the tray menu was not retranslated"
stored=$(e2e_tool dump hash)

# Dragging the background (the frame left of the button list) moves the window by the drag.
xdotool mousemove $((WX + 15)) $((WY + 250)) mousedown 1
xdotool mousemove $((WX + 45)) $((WY + 270))
xdotool mousemove $((WX + 75)) $((WY + 290)) mouseup 1
ox=$WX
oy=$WY
moved() { e2e_config_rect; [ "$WX" = $((ox + 60)) ] && [ "$WY" = $((oy + 40)) ]; }
e2e_until 10 moved || e2e_fail "the window is at $WX,$WY after a drag from $ox,$oy by 60,40"
xdotool mousemove 5 $((WY + WH + 40))
e2e_shot 08-dragged
[ "$(e2e_pixel 08-dragged $((WX + 5)) $((WY + 250)))" != "$desktop" ] || e2e_fail "the frame was not drawn where the window went"

# The minimise button minimises the program (its task bar button belongs to the application
# window) and takes the window off the screen; restoring brings it back.
e2e_config_click 600 41
minimised() { [ "$(e2e_tool window TKovraMouseSetting | grep -E '^(visible|app-iconic) ' | tr '\n' ' ')" = "visible 0 app-iconic 1 " ]; }
e2e_until 10 minimised || e2e_fail "the minimise button did not minimise: $(e2e_tool window TKovraMouseSetting | tr '\n' ' ')"
e2e_shot_still 09-minimised
[ "$(e2e_region_diff 08-dragged 09-minimised "$WX" "$WY" "$WW" "$WH")" -gt 100000 ] ||
  e2e_fail "the minimised window is still on the screen"
e2e_tool restore TKovraMouseSetting >/dev/null || e2e_fail "could not restore"
e2e_until 10 sh -c "'$E2E_WINE' '$E2E_BIN/kxprofiletool.exe' window TKovraMouseSetting 2>/dev/null | grep -q '^visible 1'" ||
  e2e_fail "the window did not come back"
e2e_shot_still 10-restored
[ "$(e2e_region_diff 08-dragged 10-restored "$WX" "$WY" "$WW" "$WH")" -lt 2000 ] ||
  e2e_fail "the restored window looks different"

# An empty area inside the settings groups drags the window as well: back to where it was.
xdotool mousemove $((WX + 400)) $((WY + 200)) mousedown 1
xdotool mousemove $((WX + 370)) $((WY + 180))
xdotool mousemove $((WX + 340)) $((WY + 160)) mouseup 1
back() { e2e_config_rect; [ "$WX" = "$ox" ] && [ "$WY" = "$oy" ]; }
e2e_until 10 back || e2e_fail "the window is at $WX,$WY after a drag back to $ox,$oy"

# WM_CONFIGCLOSE from the monitor ends the program at once, saving nothing.
e2e_tool post-to TKovraMouseSetting 7036 >/dev/null || e2e_fail "could not post WM_CONFIGCLOSE"
e2e_until 10 e2e_gone "$E2E_CONFIG_PID" || e2e_fail "WM_CONFIGCLOSE did not end the configurator"
[ "$(e2e_tool dump hash)" = "$stored" ] || e2e_fail "closing changed the stored profile"
e2e_pass
