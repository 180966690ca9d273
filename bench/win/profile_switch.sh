#!/usr/bin/env bash
# Measures (not a test) how long the monitor takes under wine64 from a change of the window in
# front to the profile of the new program in force: ROUNDS changes between a plain window of the
# bench program kxswitch (its executable named in profile 2) and notepad's window (profile 1),
# timed inside kxswitch from just before the change to the monitor answering WM_ACTIVESLOT with
# the new slot; with the parts (the window in front, the monitor's "profile N in force" debug
# line) and the switch alone (the monitor's foreground message sent to it directly). The median
# and the worst of each are printed; the goal is under 16 ms (one frame).
#   bash bench/win/profile_switch.sh [BINDIR] [ROUNDS]   (default build/win64/bin and 50; build the win64 preset first)
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
bin="${1:-$root/build/win64/bin}"
rounds="${2:-50}"
work="$root/build/profile_switch"

source scripts/wine-env.sh
# A display and prefix of its own unless the caller has one (kovra_wine_down stops only what
# kovra_wine_up started).
if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  kovra_wine_up "$work/wine" >/dev/null
fi
# The harness of the end-to-end scenarios: the programs' folder, the monitor, clean-up by pid.
source tests/e2e/lib.sh "$bin" "$work/run"
E2E_NAME=profile_switch
trap 'e2e_cleanup; kovra_wine_down' EXIT
e2e_install
[ -f "$bin/kxswitch.exe" ] || e2e_fail "$bin/kxswitch.exe not built (win64 preset)"
# Beside the monitor: the name of the program the slot follows is the bench's own.
cp "$bin/kxswitch.exe" "$E2E_APP/"
e2e_tool clear >/dev/null
e2e_start_monitor

"$E2E_WINE" "$E2E_APP/kxswitch.exe" "$rounds" 2>"$E2E_WORK/kxswitch.err" | tr -d '\r'
rc=${PIPESTATUS[0]}
[ -s "$E2E_WORK/kxswitch.err" ] && sed 's/^/  /' "$E2E_WORK/kxswitch.err"
[ "$rc" = 0 ] || e2e_fail "the bench ended with $rc"
