#!/usr/bin/env bash
# Measures the monitor's memory under wine64 (not a test), side by side with a bare program that
# installs one low-level mouse hook and runs a message loop (kxbarehook), in one Wine session:
# what the monitor holds above that program is its own. For each: the resident set (VmRSS), the
# proportional share (Pss: pages shared with the other Wine processes count by share) and the
# pages no other process maps (Private). Then the monitor once more after its about box was
# shown and closed with OK.
#   bash bench/memory.sh [BINDIR]      (default build/win64/bin; build the win64 preset first)
# BINDIR may be the 32-bit build (build/win32/bin): it then runs under the emulated 32-bit Wine
# (scripts/wine32-env.sh), each process's figures include the emulator's own memory, and they
# are for information only, as printed with them.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bin="${1:-$root/build/win64/bin}"
work="$root/build/memory"

source scripts/wine-env.sh
# The 32-bit build runs under the emulated 32-bit Wine.
source scripts/wine32-env.sh
kovra_wine32_for_bin "$bin" || exit 1
[ -z "$KOVRA_WINE32_NOTE" ] || echo "$KOVRA_WINE32_NOTE"
# A display and prefix of its own unless the caller has one (kovra_wine_down stops only what
# kovra_wine_up started).
if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  kovra_wine_up "$work/wine" >/dev/null
fi
# The harness of the end-to-end scenarios: installation, monitor start, clean-up by pid.
source tests/e2e/lib.sh "$bin" "$work/run"
E2E_NAME=memory
trap 'e2e_cleanup; kovra_wine_down' EXIT

[ -f "$bin/kxbarehook.exe" ] || e2e_fail "$bin/kxbarehook.exe not built (win64 or win32 preset)"
e2e_require_env

# "VmRSS Pss Private" of a process in kB.
mem() {
  local rss pss priv
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$1/status")
  read -r pss priv < <(awk '/^Pss:/ { p = $2 } /^Private_(Clean|Dirty):/ { q += $2 } END { print p, q }' \
    "/proc/$1/smaps_rollup")
  echo "$rss $pss $priv"
}

# Waits until a process's resident set has not moved by more than 64 kB for two seconds (at
# most 30 seconds): start-up work, lazy loading and the first paint are over.
settle() {
  local pid="$1" last=-1 now still=0 end=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$end" ]; do
    now=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
    if [ "$last" -ge 0 ] && [ $((now - last)) -le 64 ] && [ $((last - now)) -le 64 ]; then
      still=$((still + 1))
      [ "$still" -ge 4 ] && return 0
    else
      still=0
    fi
    last=$now
    sleep 0.5
  done
}

row() {
  awk -v n="$1" -v r="$2" -v p="$3" -v q="$4" 'BEGIN { printf "  %-22s %8.1f %8.1f %8.1f\n", n, r / 1024, p / 1024, q / 1024 }'
}

"$E2E_WINE" "$bin/kxbarehook.exe" >"$E2E_WORK/barehook.out" 2>&1 &
bare_pid=$!
E2E_PIDS+=("$bare_pid")

e2e_install
e2e_tool clear >/dev/null
e2e_start_monitor

settle "$bare_pid"
settle "$E2E_MONITOR_PID"
e2e_gone "$bare_pid" && e2e_fail "the bare hook program ended"
read -r b_rss b_pss b_priv <<<"$(mem "$bare_pid")"
read -r m_rss m_pss m_priv <<<"$(mem "$E2E_MONITOR_PID")"

echo "memory in MB              VmRSS      Pss  Private"
row "bare hook program" "$b_rss" "$b_pss" "$b_priv"
row "monitor, idle" "$m_rss" "$m_pss" "$m_priv"
row "monitor - bare" $((m_rss - b_rss)) $((m_pss - b_pss)) $((m_priv - b_priv))
[ -z "$KOVRA_WINE32_NOTE" ] || echo "($KOVRA_WINE32_NOTE)"

# The about box from the tray menu (its first item), then OK, as a user does.
command -v xdotool >/dev/null || exit 0
about_window() { xdotool search --onlyvisible --name '^About Kovra Mouse Driver$' 2>/dev/null | head -n 1; }
about_hidden() { [ -z "$(about_window)" ]; }
if ! e2e_until 20 xdotool search --name 'Wine System Tray' >/dev/null 2>&1; then
  e2e_log "no system tray window: no figure after About"
  exit 0
fi
tray=$(xdotool search --name 'Wine System Tray' | head -1)
eval "$(xdotool getwindowgeometry --shell "$tray")"
xdotool mousemove $((X + 8)) $((Y + 8)) click 3
e2e_until 10 xdotool search --class '#32768' >/dev/null 2>&1 || true
xdotool key Down Return
e2e_until 15 about_window >/dev/null || e2e_fail "no about box after About"
eval "$(xdotool getwindowgeometry --shell "$(about_window)")"
settle "$E2E_MONITOR_PID"
xdotool mousemove $((X + WIDTH - 68)) $((Y + HEIGHT - 27)) click 1
e2e_until 10 about_hidden || e2e_fail "OK did not hide the about box"
settle "$E2E_MONITOR_PID"
read -r a_rss a_pss a_priv <<<"$(mem "$E2E_MONITOR_PID")"
row "monitor after About" "$a_rss" "$a_pss" "$a_priv"
row "after About - bare" $((a_rss - b_rss)) $((a_pss - b_pss)) $((a_priv - b_priv))
[ -z "$KOVRA_WINE32_NOTE" ] || echo "($KOVRA_WINE32_NOTE)"
