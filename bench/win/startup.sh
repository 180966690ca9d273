#!/usr/bin/env bash
# Measures (not a test) how long the configurator takes under wine64 from being started to its
# first picture on the screen, and in the same run the same for a bare Win32 window program
# (kxbarewindow) started the same way: what Wine alone costs for a window. Each is started
# ROUNDS times, alternating, after one start of each that is not counted (Wine's first start of
# a program in a prefix loads everything from disk); the median and all rounds are printed.
#
# The start is taken here, just before wine64 runs the program; the first picture is the moment
# the program writes to the file KOVRA_FIRST_PAINT_FILE names (the bare program on its first
# WM_PAINT, the configurator's scene window on its first UpdateLayeredWindow), both on the same
# wall clock.
#   bash bench/win/startup.sh [BINDIR] [ROUNDS]   (default build/win64/bin and 5; build the win64 preset first)
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
bin="${1:-$root/build/win64/bin}"
rounds="${2:-5}"
work="$root/build/startup"

source scripts/wine-env.sh
# A display and prefix of its own unless the caller has one (kovra_wine_down stops only what
# kovra_wine_up started).
if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  kovra_wine_up "$work/wine" >/dev/null
fi
# The harness of the end-to-end scenarios: the programs' folder, waits, clean-up by pid.
source tests/e2e/lib.sh "$bin" "$work/run"
E2E_NAME=startup
trap 'e2e_cleanup; kovra_wine_down' EXIT
e2e_install
[ -f "$bin/kxbarewindow.exe" ] || e2e_fail "$bin/kxbarewindow.exe not built (win64 preset)"
cp "$bin/kxbarewindow.exe" "$E2E_APP/"
# The configurator starts the monitor: closed through its window at the end.
e2e_adopt_monitor

marker="$E2E_WORK/first-paint"
KOVRA_FIRST_PAINT_FILE=$(e2e_winpath "$marker")
export KOVRA_FIRST_PAINT_FILE

# Starts the program $1 and prints the milliseconds from its start to its first picture.
timed_start() {
  rm -f "$marker"
  local t0 pid
  t0=$(date +%s%6N)
  "$E2E_WINE" "$E2E_APP/$1" >>"$E2E_WORK/$1.out" 2>&1 &
  pid=$!
  E2E_PIDS+=("$pid")
  e2e_until 60 test -s "$marker" || e2e_fail "no first picture from $1"
  local t1
  t1=$(tr -dc '0-9' <"$marker")
  e2e_kill "$pid"
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f\n", (b - a) / 1000 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

timed_start kxbarewindow.exe >/dev/null
timed_start KovraConfigEx.exe >/dev/null
bare=()
config=()
for ((i = 0; i < rounds; i++)); do
  bare+=("$(timed_start kxbarewindow.exe)")
  config+=("$(timed_start KovraConfigEx.exe)")
done
printf 'start to first picture under wine64, median of %d (ms)\n' "$rounds"
printf '  %-22s %8s   rounds: %s\n' "bare window program" "$(printf '%s\n' "${bare[@]}" | median)" "${bare[*]}"
printf '  %-22s %8s   rounds: %s\n' "configurator" "$(printf '%s\n' "${config[@]}" | median)" "${config[*]}"
