# Sourced by every scenario: starts the probe and the monitor under wine64 on the display and
# prefix that scripts/wine-env.sh exported, drives real X input with xdotool and reads what the
# probe saw. Everything started here is stopped by its process id when the scenario ends.
# BINDIR may hold the 32-bit build: programs then start through the loader in KOVRA_WINE, which
# scripts/wine32-env.sh exported (the 32-bit Wine under emulation).
#
#   source lib.sh BINDIR WORKDIR
#
# Waits poll a log with a time-out; nothing waits a fixed time.

set -uo pipefail

E2E_BIN=$(cd "$1" && pwd)
E2E_WORK="$2"
E2E_NAME=$(basename "$0" .sh)
E2E_WINE="${KOVRA_WINE:-/usr/lib/wine/wine64}"
E2E_PIDS=()
E2E_MARK=0
E2E_PROBE_LOG=""
E2E_PROBE_PID=""
E2E_MONITOR_PID=""
E2E_FAILED=0

# The machine field of a Windows program's header in hex (014c for 32-bit x86, 8664 for x64).
e2e_machine() {
  [ -f "$1" ] || return 0
  local pe
  pe=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  od -An -tx2 -j$((pe + 4)) -N2 "$1" | tr -d ' '
}

# The 32-bit build runs under an emulated Wine, where every program start and every round trip
# to the wine server takes longer: each time-out of a wait is this many times as long.
E2E_SLOW=1
[ "$(e2e_machine "$E2E_BIN/kxprofiletool.exe")" = 014c ] && E2E_SLOW=3

rm -rf "$E2E_WORK"
mkdir -p "$E2E_WORK"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

e2e_log() { echo "[$E2E_NAME] $*"; }

e2e_skip() {
  e2e_log "SKIP: $*"
  exit 77
}

e2e_fail() {
  e2e_log "FAIL: $*"
  E2E_FAILED=1
  if [ -n "$E2E_PROBE_LOG" ] && [ -f "$E2E_PROBE_LOG" ]; then
    e2e_log "probe log since the last mark:"
    tail -n +$((E2E_MARK + 1)) "$E2E_PROBE_LOG" | grep -v ' MOVE ' | tail -40
  fi
  exit 1
}

e2e_pass() {
  e2e_log "PASS"
  exit 0
}

# Mouse buttons a scenario holds down on the X server (e2e_x_down) and has not released yet.
E2E_X_HELD=()
e2e_x_down() {
  xdotool mousedown "$1"
  E2E_X_HELD+=("$1")
}
e2e_x_up() {
  xdotool mouseup "$1"
  local kept=() b
  for b in "${E2E_X_HELD[@]}"; do [ "$b" = "$1" ] || kept+=("$b"); done
  E2E_X_HELD=("${kept[@]}")
}

# Stops what this scenario started, newest first, and keeps a screen shot as an artifact.
e2e_cleanup() {
  local rc=$?
  if [ "$rc" -ne 0 ] && [ "$rc" -ne 77 ] && command -v import >/dev/null 2>&1 && [ -n "${DISPLAY:-}" ]; then
    timeout 10 import -window root "$E2E_WORK/screen.png" >/dev/null 2>&1 || true
  fi
  local i
  # A button a failed scenario left down on the X server keeps the pointer grabbed by the window
  # it went down in, past that window's end: no later scenario's window would get the pointer.
  for i in "${E2E_X_HELD[@]}"; do xdotool mouseup "$i"; done
  if [ "$E2E_CLOSE_MONITOR" = 1 ]; then
    e2e_tool post-to TKovraMonitorMainForm 16 >/dev/null 2>&1
    # Its mutex goes with the process: the next scenario's monitor must not find it.
    e2e_tool wait-gone TKovraMonitorMainForm 10000 wait-free KOVRAMOUSEMONITORCLASS 10000 >/dev/null 2>&1 ||
      e2e_log "the adopted monitor did not end"
  fi
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    # A failed scenario may leave a key or button down in the Wine session that the next
    # scenario shares; by now the monitor has gone, and the probe sends the ups itself.
    if [ "$rc" -ne 0 ] && [ "$rc" -ne 77 ] && [ "${E2E_PIDS[$i]}" = "$E2E_PROBE_PID" ]; then
      e2e_let_go
    fi
    e2e_kill "${E2E_PIDS[$i]}"
  done
  # The next scenario finds the display as it was: black.
  [ "$E2E_DESKTOP_SET" = 1 ] && e2e_desktop '#000000'
}
trap e2e_cleanup EXIT

# Whether a process has ended (an unreaped child counts as ended).
e2e_gone() {
  [ ! -e "/proc/$1" ] || grep -q '^[0-9]* (.*) Z' "/proc/$1/stat" 2>/dev/null
}

e2e_kill() {
  local pid="$1"
  e2e_gone "$pid" && { wait "$pid" 2>/dev/null; return 0; }
  kill "$pid" 2>/dev/null || true
  local i
  for i in $(seq 1 50); do
    e2e_gone "$pid" && { wait "$pid" 2>/dev/null; return 0; }
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# The Windows spelling of a Unix path, as Wine's drive Z: sees it.
e2e_winpath() { echo "Z:${1//\//\\}"; }

# Waits until COMMAND succeeds, polling every 50 ms, for at most SECONDS.
e2e_until() {
  local seconds=$(($1 * E2E_SLOW))
  shift
  local end=$((SECONDS + seconds))
  while ! "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.05
  done
}

# ---- environment -----------------------------------------------------------------------------

# The display, the prefix and a keymap with F13..F15 (the extra button's chord) must be there.
e2e_require_env() {
  [ -n "${DISPLAY:-}" ] || e2e_skip "no DISPLAY (source scripts/wine-env.sh; kovra_wine_up DIR)"
  [ -n "${WINEPREFIX:-}" ] || e2e_skip "no WINEPREFIX"
  if [ "$(e2e_machine "$E2E_BIN/kxprofiletool.exe")" = 014c ] && [ -z "${KOVRA_WINE:-}" ]; then
    e2e_fail "$E2E_BIN holds the 32-bit build: source scripts/wine32-env.sh and call kovra_wine32_prepare first"
  fi
  command -v xdotool >/dev/null || e2e_fail "xdotool missing"
}

# Whether the X key map gives F13 and F15 a key code.
e2e_has_f13_f15() {
  local map
  map=$(xkbcomp -w 0 -xkb "$DISPLAY" - 2>/dev/null) || return 1
  grep -Eq '\[ *F13 *\]' <<<"$map" && grep -Eq '\[ *F15 *\]' <<<"$map"
}

# ---- the probe -------------------------------------------------------------------------------

# The probe covers the screen, or only the rectangle X Y W H when one is given (the point
# e2e_sync moves to, 600,500, must lie in it). E2E_PROBE_EXE names another copy of the probe,
# for a scenario that needs its program to have a name of its own.
E2E_PROBE_EXE=""
e2e_start_probe() {
  local cx=640 cy=512
  [ $# -eq 4 ] && cx=$(($1 + $3 / 2)) cy=$(($2 + $4 / 2))
  E2E_PROBE_LOG="$E2E_WORK/probe.log"
  : >"$E2E_PROBE_LOG"
  "$E2E_WINE" "${E2E_PROBE_EXE:-$E2E_BIN/kxprobe.exe}" "$(e2e_winpath "$E2E_PROBE_LOG")" "$@" >"$E2E_WORK/probe.out" 2>&1 &
  E2E_PROBE_PID=$!
  E2E_PIDS+=("$E2E_PROBE_PID")
  e2e_until 30 grep -q '^[0-9.]* [0-9.]* READY mouse=1 key=1' "$E2E_PROBE_LOG" || e2e_fail "probe did not start"
  # Keys go only to the foreground window, which a click makes; park the pointer in the middle.
  xdotool mousemove "$cx" "$cy"
  e2e_sync
  xdotool click 1
  e2e_expect 10 'MSG LUP'
}

# The extra button's chord (F13 held, F15 pressed) must reach Wine as virtual keys 124 and 126,
# in order. Wine reads the X key map when a program starts, so scripts/wine-env.sh gives the
# display F13..F15 before Wine runs; without them xdotool binds one spare key code on the fly
# for each key in turn, which cannot hold two keys at once. A display without them is unfit
# for the chord scenarios, which are then skipped. Call after e2e_start_probe.
e2e_require_f13_f15() {
  command -v xkbcomp >/dev/null || e2e_fail "xkbcomp missing (package x11-xkb-utils)"
  e2e_has_f13_f15 || e2e_skip "the X key map has no F13 and F15 (scripts/wine-env.sh sets them before Wine starts)"
  local round
  for round in 1 2 3; do
    e2e_mark
    xdotool keydown F13 keydown F15 keyup F15 keyup F13
    e2e_sync
    [ "$(e2e_since | grep -Eo 'LLK (DOWN|UP) vk=12[46]' | tr '\n' ' ')" = \
      "LLK DOWN vk=124 LLK DOWN vk=126 LLK UP vk=126 LLK UP vk=124 " ] && return 0
  done
  e2e_fail "F13 held with F15 does not reach Wine as virtual keys 124 and 126"
}

# What is down now, as the probe's two eyes see it: "seen=LIST async=LIST" (virtual-key codes,
# mouse buttons as 1 left, 2 right, 4 middle, 5 and 6 X; "-" for none). "seen" is what its
# low-level observer saw go down and not come up, "async" what the system reports to programs.
# Everything sent before the call has been through the observer, whose calls the system makes
# before it delivers the probe's posted request.
E2E_HELD_FROM=0
e2e_held_line() { tail -n +$((E2E_HELD_FROM + 1)) "$E2E_PROBE_LOG" | grep -m1 ' HELD '; }
e2e_held() {
  E2E_HELD_FROM=$(wc -l <"$E2E_PROBE_LOG")
  e2e_tool post-to KovraInputProbe 32769 >/dev/null || return 1
  e2e_until 10 e2e_held_line >/dev/null || return 1
  e2e_held_line | sed -E 's/^.* HELD //'
}

# Fails unless no key and no mouse button is down, for the observer and for the system.
e2e_expect_nothing_held() {
  local held
  held=$(e2e_held) || e2e_fail "$1: the probe did not report what is held"
  [ "$held" = "seen=- async=-" ] || e2e_fail "$1: still down: $held"
}

# Has the probe send an up for whatever is still down, so that a failed scenario does not leave
# the next one, which shares the Wine session, a stuck key or button.
e2e_let_go_line() { tail -n +$((E2E_HELD_FROM + 1)) "$E2E_PROBE_LOG" | grep -m1 ' LETGO '; }
e2e_let_go() {
  [ -n "$E2E_PROBE_PID" ] && ! e2e_gone "$E2E_PROBE_PID" || return 0
  E2E_HELD_FROM=$(wc -l <"$E2E_PROBE_LOG")
  e2e_tool post-to KovraInputProbe 32770 >/dev/null || return 0
  e2e_until 10 e2e_let_go_line >/dev/null || return 0
  local released
  released=$(e2e_let_go_line | sed -E 's/^.* LETGO //')
  [ "$released" = "-" ] || e2e_log "let go of what was still down: $released"
}

e2e_stop_probe() {
  e2e_kill "$E2E_PROBE_PID"
}

# Starts counting what the probe logs from here on.
e2e_mark() { E2E_MARK=$(wc -l <"$E2E_PROBE_LOG"); }

e2e_since() { tail -n +$((E2E_MARK + 1)) "$E2E_PROBE_LOG"; }

e2e_seen() { e2e_since | grep -Eq -- "$1"; }

# Counts the probe's lines since the mark that match an extended regular expression.
e2e_count() { e2e_since | grep -Ec -- "$1"; }

# The probe's lines since the mark, without pointer moves, without time stamps.
e2e_events() { e2e_since | grep -v ' MOVE ' | cut -d' ' -f3-; }

e2e_expect() {
  local seconds="$1" pattern="$2"
  e2e_until "$seconds" e2e_seen "$pattern" || e2e_fail "probe never saw /$pattern/"
}

# Every event before this point has been through the hooks and the probe's window: a pointer
# move to a fresh spot passes every hook unchanged and is logged in order after them.
E2E_SYNC_X=600
e2e_sync() {
  E2E_SYNC_X=$((E2E_SYNC_X == 600 ? 601 : 600))
  xdotool mousemove "$E2E_SYNC_X" 500
  e2e_until 10 e2e_seen "MSG MOVE x=$E2E_SYNC_X y=500" || e2e_fail "probe missed the sync move"
}

# Waits until the probe has logged nothing new for a while (what a program synthesises after a
# physical event comes later than the event itself), at most SECONDS.
e2e_quiet() {
  local seconds="${1:-5}" last now still=0
  local end=$((SECONDS + seconds))
  last=$(wc -l <"$E2E_PROBE_LOG")
  while [ "$SECONDS" -lt "$end" ]; do
    sleep 0.1
    now=$(wc -l <"$E2E_PROBE_LOG")
    if [ "$now" -eq "$last" ]; then
      still=$((still + 1))
      [ "$still" -ge 5 ] && return 0
    else
      still=0
      last=$now
    fi
  done
  return 0
}

# ---- the monitor and the tool -----------------------------------------------------------------

# The programs' folder for this scenario: a copy of the built one, so a scenario can break it.
e2e_install() {
  E2E_APP="$E2E_WORK/app"
  mkdir -p "$E2E_APP"
  local f
  for f in KovraMonitorEx.exe KovraConfigEx.exe kxHook.dll config.ini kx.local images; do
    [ -e "$E2E_BIN/$f" ] && cp -r "$E2E_BIN/$f" "$E2E_APP/"
  done
  [ -f "$E2E_APP/KovraMonitorEx.exe" ] || e2e_skip "KovraMonitorEx.exe not built"
}

e2e_tool() {
  local args=() wait=0 a
  # The time-outs (ms) of the tool's waits scale as the scenario's own do.
  for a in "$@"; do
    case "$wait" in
      2) [[ "$a" =~ ^[0-9]+$ ]] && a=$((a * E2E_SLOW)); wait=0 ;;
      1) wait=2 ;;
    esac
    case "$a" in wait-window | wait-gone | wait-free | wait-slot) wait=1 ;; esac
    args+=("$a")
  done
  "$E2E_WINE" "$E2E_BIN/kxprofiletool.exe" "${args[@]}" 2>>"$E2E_WORK/tool.err" | tr -d '\r'
}

# Starts the monitor from the scenario's folder and waits until it serves messages.
e2e_start_monitor() {
  "$E2E_WINE" "$E2E_APP/KovraMonitorEx.exe" >"$E2E_WORK/monitor.out" 2>&1 &
  E2E_MONITOR_PID=$!
  E2E_PIDS+=("$E2E_MONITOR_PID")
  e2e_tool wait-window TKovraMonitorMainForm 30000 >/dev/null || e2e_fail "monitor did not come up"
  if [ -n "$E2E_PROBE_LOG" ]; then
    e2e_until 20 e2e_monitor_hooked || e2e_fail "the monitor's hooks never came up"
  fi
}

# The window answers before the monitor has installed its hooks (showing the tray icon already
# runs its message loop). The keyboard hook goes in after the mouse hook and always swallows
# F13, so the hooks are up once a lone F13 no longer reaches the probe's own, older hook.
e2e_monitor_hooked() {
  e2e_mark
  xdotool key F13
  e2e_sync
  if e2e_seen 'LLK DOWN vk=124 ' && ! e2e_seen 'LLK UP vk=124 '; then
    # The hooks came up between the key's down and its up: they are there now, and the system
    # holds F13, whose up they swallowed.
    e2e_let_go
    return 0
  fi
  ! e2e_seen 'LLK (DOWN|UP) vk=124 '
}

e2e_stop_monitor() {
  [ -n "$E2E_MONITOR_PID" ] && e2e_kill "$E2E_MONITOR_PID"
  e2e_tool wait-gone TKovraMonitorMainForm 10000 >/dev/null
  E2E_MONITOR_PID=""
}

# Takes the monitor that the configurator started as this scenario's own: it is not our child,
# so at the end it is asked to close through its window (a closed main form ends the program).
# Finding its process instead would mean reading every process's command line, which can
# stall for seconds on a busy machine.
E2E_CLOSE_MONITOR=0
E2E_DESKTOP_SET=0
e2e_adopt_monitor() { E2E_CLOSE_MONITOR=1; }

# Tells the monitor that the profile changed, and waits until it has reloaded.
e2e_reload() {
  e2e_tool post wait-window TKovraMonitorMainForm 10000 >/dev/null || e2e_fail "reload not taken"
}

# What reached the probe's window since the mark, one message a line, without moves and points.
e2e_msgs() {
  e2e_since | grep ' MSG ' | grep -v ' MOVE ' | cut -d' ' -f4- | sed -E 's/ x=-?[0-9]+ y=-?[0-9]+//'
}

# What the probe's hooks saw synthesised since the mark, one event a line, without time stamps.
e2e_injected() {
  e2e_since | grep ' inj=1' | cut -d' ' -f3-
}

# Fails unless ACTUAL (a multi-line string) equals the remaining arguments, one per line.
e2e_same() {
  local what="$1" actual="$2"
  shift 2
  local expected
  expected=$(printf '%s\n' "$@")
  if [ "$actual" != "$expected" ]; then
    e2e_log "$what: expected"
    printf '  %s\n' "$@"
    e2e_log "$what: got"
    printf '%s\n' "$actual" | sed 's/^/  /'
    e2e_fail "$what differs"
  fi
}

# ---- the configurator and the screen ----------------------------------------------------------

# Keeps a shot of the whole display as the artifact NAME.png of this scenario.
e2e_shot() {
  command -v import >/dev/null || e2e_fail "import missing (package imagemagick)"
  timeout 20 import -window root "$E2E_WORK/$1.png" >/dev/null 2>&1 || e2e_fail "no screen shot $1"
}

# Paints the display's background in one colour (#RRGGBB), so what shows through a window can
# be told from a window's own black.
e2e_desktop() {
  convert -size 8x8 "xc:$1" "$E2E_WORK/desktop.png" || e2e_fail "no desktop picture"
  # display sets the root window's background and ends; its status is 1 even then.
  timeout 10 display -window root "$E2E_WORK/desktop.png" >/dev/null 2>&1
  E2E_DESKTOP_SET=1
  return 0
}

# The colour of one pixel of a shot as "R G B" (0..255).
e2e_pixel() {
  convert "$E2E_WORK/$1.png" -crop "1x1+$2+$3" +repage -depth 8 txt:- 2>/dev/null |
    sed -nE '2s/^[^(]*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/p'
}

# How many pixels of a box (X Y W H) differ between two shots.
e2e_region_diff() {
  local box="[$5x$6+$3+$4]"
  compare -metric AE "$E2E_WORK/$1.png$box" "$E2E_WORK/$2.png$box" null: 2>&1 | cut -d' ' -f1
}

# Starts the configurator from the scenario's folder and waits until its window answers.
e2e_start_config() {
  "$E2E_WINE" "$E2E_APP/KovraConfigEx.exe" >>"$E2E_WORK/config.out" 2>&1 &
  E2E_CONFIG_PID=$!
  E2E_PIDS+=("$E2E_CONFIG_PID")
  e2e_tool wait-window TKovraMouseSetting 30000 >/dev/null || e2e_fail "the configurator did not come up"
}

# The start of a scenario that drives the configurator: the programs installed, an empty store
# and a monitor serving it. Further files the scenario needs come as FILE REASON pairs and skip
# it with REASON when missing; a FILE without a leading / is in the programs' folder.
e2e_begin_config() {
  e2e_require_env
  e2e_install
  [ -f "$E2E_APP/KovraConfigEx.exe" ] || e2e_skip "KovraConfigEx.exe not built"
  local file
  while [ $# -ge 2 ]; do
    file="$1"
    [ "${file#/}" != "$file" ] || file="$E2E_APP/$file"
    [ -f "$file" ] || e2e_skip "$2"
    shift 2
  done
  e2e_tool clear >/dev/null
  e2e_start_monitor
}

# Simplified Chinese in the store, as a choice in an earlier session leaves it. Only once the
# monitor is up: it writes its settings when it starts.
e2e_store_chinese() { e2e_tool language 1 >/dev/null || e2e_fail "could not store the language"; }
e2e_expect_chinese_title() {
  [ "$(e2e_window TKovraMouseSetting title)" = "鼠标设置" ] || e2e_fail "the window did not open in Chinese"
}

# One line of what the tool reports about the window of CLASS (rect, visible, iconic, enabled,
# caption, title), without its key.
e2e_window() {
  e2e_tool window "$1" | sed -n "s/^$2 //p"
}

# The configurator's window on the screen: sets WX, WY, WW, WH.
e2e_config_rect() {
  local rect
  rect=$(e2e_window TKovraMouseSetting rect)
  [ -n "$rect" ] || e2e_fail "no configurator window"
  read -r WX WY WW WH <<<"$rect"
}

# Clicks the point X, Y of the configurator's window.
e2e_config_click() {
  xdotool mousemove $((WX + $1)) $((WY + $2)) click "${3:-1}"
}

# Points at a box (X Y W H) of the configurator's window and waits until the screen differs
# from the shot BASE inside that box and nowhere else in the window (what the pointer left
# repaints a moment later); fails when that does not happen, e.g. a hot picture drawn in the
# wrong place. Keeps the shot as NAME.
e2e_config_hover() {
  local base="$1" name="$2" x="$3" y="$4" w="$5" h="$6" inside total
  xdotool mousemove $((WX + x + w / 2)) $((WY + y + h / 2))
  local end=$((SECONDS + 10 * E2E_SLOW))
  while :; do
    e2e_shot "$name"
    inside=$(e2e_region_diff "$base" "$name" $((WX + x)) $((WY + y)) "$w" "$h")
    total=$(e2e_region_diff "$base" "$name" "$WX" "$WY" "$WW" "$WH")
    [ "${inside:-0}" -gt 0 ] && [ "$total" = "$inside" ] && return 0
    [ "$SECONDS" -lt "$end" ] ||
      e2e_fail "$name: $inside pixels changed in the box $x,$y ${w}x$h, $((total - inside)) outside it"
  done
}

# Waits until a box (X Y W H) of the configurator's window differs from the shot BASE, e.g.
# a popup that opened there; keeps the shot as NAME.
e2e_config_wait_change() {
  local base="$1" name="$2" x="$3" y="$4" w="$5" h="$6"
  local end=$((SECONDS + 10 * E2E_SLOW))
  while :; do
    e2e_shot "$name"
    [ "$(e2e_region_diff "$base" "$name" $((WX + x)) $((WY + y)) "$w" "$h")" != 0 ] && return 0
    [ "$SECONDS" -lt "$end" ] || e2e_fail "$name: nothing changed in the box $x,$y ${w}x$h"
  done
}

# A shot of the display once it has stopped changing (two shots in a row alike), as NAME.
e2e_shot_still() {
  local end=$((SECONDS + 10 * E2E_SLOW))
  e2e_shot "$1"
  while :; do
    mv "$E2E_WORK/$1.png" "$E2E_WORK/$1.prev.png"
    e2e_shot "$1"
    [ "$(compare -metric AE "$E2E_WORK/$1.prev.png" "$E2E_WORK/$1.png" null: 2>&1 | cut -d' ' -f1)" = 0 ] && break
    [ "$SECONDS" -lt "$end" ] || e2e_fail "the display never settled for $1"
  done
  rm -f "$E2E_WORK/$1.prev.png"
}
