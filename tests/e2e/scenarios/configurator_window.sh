#!/usr/bin/env bash
# The configurator opens one centred 695 x 534 window; a second start shows no second one;
# choosing Simplified Chinese in its language box stores the language for the next start.
source "$(dirname "$0")/../lib.sh" "$@"
e2e_require_env
e2e_install
[ -f "$E2E_APP/KovraConfigEx.exe" ] || e2e_skip "KovraConfigEx.exe not built"
e2e_tool clear >/dev/null
# A running monitor is brought forward instead of started, so every process here is ours.
e2e_start_monitor

# Only a mapped window counts: Wine may still hold an X window of that name that is going.
config_window() { xdotool search --onlyvisible --name '^Kovra Mouse Setting$' 2>/dev/null | head -n 1; }
config_geometry() {
  local w
  w=$(config_window)
  [ -n "$w" ] && xdotool getwindowgeometry --shell "$w" 2>/dev/null
}

e2e_start_config
e2e_until 10 config_geometry >/dev/null || e2e_fail "no configurator window on the display"
geometry=$(config_geometry)
eval "$geometry"
[ "$WIDTH" = 695 ] && [ "$HEIGHT" = 534 ] || e2e_fail "window is ${WIDTH}x${HEIGHT}"
screen=$(xdpyinfo 2>/dev/null | awk '/dimensions:/{print $2}')
sw=${screen%x*}
sh=${screen#*x}
cx=$((X + WIDTH / 2))
cy=$((Y + HEIGHT / 2))
[ $((cx - sw / 2)) -le 40 ] && [ $((sw / 2 - cx)) -le 40 ] && [ $((cy - sh / 2)) -le 40 ] &&
  [ $((sh / 2 - cy)) -le 40 ] || e2e_fail "window not centred: centre $cx,$cy on $screen"

"$E2E_WINE" "$E2E_APP/KovraConfigEx.exe" >"$E2E_WORK/second.out" 2>&1 &
second=$!
E2E_PIDS+=("$second")
e2e_until 15 e2e_gone "$second" || e2e_fail "the second configurator kept running"
[ "$(xdotool search --onlyvisible --name '^Kovra Mouse Setting$' | wc -l)" = 1 ] || e2e_fail "a second window appeared"

# The language box sits left of the title-bar buttons; Simplified Chinese is its second item.
xdotool mousemove $((X + 505)) $((Y + 44)) click 1
sleep 1
xdotool mousemove $((X + 505)) $((Y + 83)) click 1
e2e_until 10 sh -c "'$E2E_WINE' '$E2E_BIN/kxprofiletool.exe' dump 2>/dev/null | tr -d '\r' | grep -q '^language 1$'" ||
  e2e_fail "Simplified Chinese was not stored"

e2e_kill "$E2E_CONFIG_PID"
e2e_tool wait-gone TKovraMouseSetting 10000 >/dev/null || e2e_fail "the configurator did not end"
e2e_start_config
sleep 1
e2e_tool dump | grep -q '^language 1$' || e2e_fail "the next start changed the language"
e2e_pass
