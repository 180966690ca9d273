#!/usr/bin/env bash
# Measures the monitor under wine64 (not a test): the time from a physical back-button press to
# the first replacement key the application sees, over 50 presses (median and worst), and the
# monitor's CPU time over 30 idle seconds.
#   bash bench/latency.sh [BINDIR]      (default build/win64/bin; build the win64 preset first)
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bin="${1:-$root/build/win64/bin}"
work="$root/build/latency"

source scripts/wine-env.sh
own_wine=0
if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  kovra_wine_up "$work/wine" >/dev/null
  own_wine=1
fi
# The harness of the end-to-end scenarios: probe, keymap, monitor start, clean-up by pid.
source tests/e2e/lib.sh "$bin" "$work/run"
E2E_NAME=latency
trap 'e2e_cleanup; [ "$own_wine" = 1 ] && kovra_wine_down' EXIT

e2e_require_env
e2e_start_probe
e2e_install
e2e_tool clear >/dev/null
e2e_start_monitor
# A single key follows the button, so the replacement comes on the press itself.
e2e_tool button 4 single 65 0 >/dev/null || e2e_fail "profile not written"
e2e_reload

samples=()
for i in $(seq 1 50); do
  e2e_mark
  t0=$(date +%s%N)
  xdotool mousedown 8
  e2e_until 5 e2e_seen 'LLK DOWN vk=65 ext=0 inj=1' || e2e_fail "press $i: no replacement key"
  t1=$(e2e_since | grep -m1 'LLK DOWN vk=65 ext=0 inj=1' | cut -d' ' -f2)
  samples+=("$(awk -v a="$t1" -v b="$t0" 'BEGIN { printf "%.3f", a - b / 1e6 }')")
  xdotool mouseup 8
  e2e_until 5 e2e_seen 'LLK UP vk=65 ext=0 inj=1' || e2e_fail "press $i: key not released"
done
printf '%s\n' "${samples[@]}" | sort -n | awk '
  { v[NR] = $1 }
  END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
        printf "press to replacement key over %d presses: median %.1f ms, worst %.1f ms\n", NR, m, v[NR] }'

ticks=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "/proc/$E2E_MONITOR_PID/stat"; }
before=$(cpu)
sleep 30
after=$(cpu)
awk -v d=$((after - before)) -v t="$ticks" 'BEGIN { printf "monitor CPU time over 30 idle seconds: %.0f ms\n", d * 1000 / t }'
