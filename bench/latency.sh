#!/usr/bin/env bash
# Measures the monitor under wine64 (not a test): the time from a physical back-button press to
# the replacement key, for the monitor and, in the same run, for the shortest remapper of the
# same shape (kxrefmap: hook, post, keybd_event; no settle delay), over 50 presses each; the
# time a pointer move takes with no monitor, with the monitor on its default profile (no mouse
# hook), and with a button taken over (mouse hook), side by side; then the monitor's CPU time
# over 30 idle seconds.
#
# Both ends of each sample are taken inside Wine by one observer (kxobserver) whose low-level
# hooks are installed after the remapper's: the newest hook is called first, so the observer
# sees the physical press before the remapper swallows it, then the key the remapper sends.
#   bash bench/latency.sh [BINDIR]      (default build/win64/bin; build the win64 preset first)
# BINDIR may be the 32-bit build (build/win32/bin): it then runs under the emulated 32-bit Wine
# (scripts/wine32-env.sh), and its figures are for information only, as printed with them.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bin="${1:-$root/build/win64/bin}"
work="$root/build/latency"
presses=50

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
# The harness of the end-to-end scenarios: probe, keymap, monitor start, clean-up by pid.
source tests/e2e/lib.sh "$bin" "$work/run"
E2E_NAME=latency
trap 'e2e_cleanup; kovra_wine_down' EXIT

for f in kxrefmap.exe kxobserver.exe kxmoves.exe; do
  [ -f "$bin/$f" ] || e2e_fail "$bin/$f not built (win64 or win32 preset)"
done

OBS_LOG=""
OBS_PID=""
OBS_MARK=0

# Starts the observer; call it once the remapper's hooks are in, so that its own go first.
start_observer() {
  OBS_LOG="$E2E_WORK/observer-$1.log"
  : >"$OBS_LOG"
  "$E2E_WINE" "$bin/kxobserver.exe" "$(e2e_winpath "$OBS_LOG")" >"$E2E_WORK/observer-$1.out" 2>&1 &
  OBS_PID=$!
  E2E_PIDS+=("$OBS_PID")
  e2e_until 30 grep -q ' READY$' "$OBS_LOG" || e2e_fail "the observer did not start"
}

stop_observer() { e2e_kill "$OBS_PID"; }

obs_mark() { OBS_MARK=$(wc -l <"$OBS_LOG"); }
obs_since() { tail -n +$((OBS_MARK + 1)) "$OBS_LOG"; }
obs_seen() { obs_since | grep -q -- "$1"; }

# Presses and releases the back button $presses times; writes one latency (ms) a line to $1:
# from the observer's physical press to the first injected 'A' down after it.
measure() {
  local out="$1" i
  : >"$out"
  for i in $(seq 1 "$presses"); do
    obs_mark
    xdotool mousedown 8
    e2e_until 5 obs_seen ' KDOWN vk=65 inj=1$' || e2e_fail "press $i: no replacement key"
    obs_since | awk '
      / XDOWN inj=0$/ && t0 == "" { t0 = $1 }
      / KDOWN vk=65 inj=1$/ && t0 != "" { printf "%.3f\n", $1 - t0; exit }' >>"$out"
    obs_mark
    xdotool mouseup 8
    e2e_until 5 obs_seen ' KUP vk=65 inj=1$' || e2e_fail "press $i: key not released"
  done
  [ "$(wc -l <"$out")" = "$presses" ] || e2e_fail "the observer missed physical presses"
}

# "median worst" of a file of numbers.
stats() {
  sort -n "$1" | awk '{ v[NR] = $1 }
    END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f %.3f\n", m, v[NR] }'
}

# The mean time of one pointer move (microseconds), over 3 runs of 2000 moves: the median run.
moves() {
  local i
  for i in 1 2 3; do
    "$E2E_WINE" "$bin/kxmoves.exe" 2000 2>/dev/null | tr -d '\r' | awk '/^moves/ { print $4 }'
  done | sort -n | sed -n 2p
}

e2e_require_env
e2e_start_probe
moves_none=$(moves)

# The reference remapper: its hooks are in once the probe's older hook sees the 'A' it sends.
"$E2E_WINE" "$bin/kxrefmap.exe" >"$E2E_WORK/refmap.out" 2>&1 &
ref_pid=$!
E2E_PIDS+=("$ref_pid")
ref_hooked() {
  e2e_mark
  xdotool mousedown 8 mouseup 8
  e2e_sync
  e2e_seen 'LLK UP vk=65 ext=0 inj=1'
}
e2e_until 30 ref_hooked || e2e_fail "the reference remapper's hook never came up"
start_observer reference
measure "$E2E_WORK/reference.txt"
stop_observer
e2e_kill "$ref_pid"

e2e_install
e2e_tool clear >/dev/null
e2e_start_monitor
moves_default=$(moves)
# A single key follows the button, so the replacement comes on the press itself.
e2e_tool button 4 single 65 0 >/dev/null || e2e_fail "profile not written"
# The reload puts the monitor's hooks in anew: the observer starts after it.
e2e_reload
moves_taken=$(moves)
start_observer monitor
measure "$E2E_WORK/monitor.txt"
stop_observer

read -r ref_med ref_max <<<"$(stats "$E2E_WORK/reference.txt")"
read -r mon_med mon_max <<<"$(stats "$E2E_WORK/monitor.txt")"
awk -v n="$presses" -v rm="$ref_med" -v rw="$ref_max" -v mm="$mon_med" -v mw="$mon_max" 'BEGIN {
  printf "press to replacement key over %d presses each:\n", n
  printf "  reference remapper  median %6.2f ms  worst %6.2f ms\n", rm, rw
  printf "  monitor             median %6.2f ms  worst %6.2f ms\n", mm, mw
  printf "  monitor - reference median %6.2f ms  worst %6.2f ms\n", mm - rm, mw - rw }'

awk -v n="$moves_none" -v d="$moves_default" -v t="$moves_taken" 'BEGIN {
  printf "one pointer move, mean over 2000 (median of 3 runs):\n"
  printf "  no monitor                          %7.2f us\n", n
  printf "  monitor, default profile (no hook)  %7.2f us  (%+.2f)\n", d, d - n
  printf "  monitor, a button taken over        %7.2f us  (%+.2f)\n", t, t - n }'

ticks=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "/proc/$E2E_MONITOR_PID/stat"; }
before=$(cpu)
sleep 30
after=$(cpu)
awk -v d=$((after - before)) -v t="$ticks" 'BEGIN { printf "monitor CPU time over 30 idle seconds: %.0f ms\n", d * 1000 / t }'
[ -z "$KOVRA_WINE32_NOTE" ] || echo "($KOVRA_WINE32_NOTE)"
