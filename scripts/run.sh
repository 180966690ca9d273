#!/usr/bin/env bash
# Builds everything for Windows and runs the configurator under wine64, beside its data files;
# the configurator starts the monitor.
# With a DISPLAY it shows there (Wine prefix: $WINEPREFIX or ~/.kovra-wine); without one it
# runs on a private Xvfb display with a private prefix, and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/deps.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$(nproc)"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)"
echo "Built (64-bit, runs here under wine64):"
ls -l build/win64/bin
echo "Built (32-bit, the shipped target):"
ls -l build/win32/bin

bin="$root/build/win64/bin"
if [ -z "${DISPLAY:-}" ]; then
  source scripts/wine-env.sh
  trap kovra_wine_down EXIT
  kovra_wine_up "$root/build/win64/run-wine"
  echo "run: no DISPLAY, so the programs run on the private Xvfb display $DISPLAY (nothing to see here;"
  echo "run: set DISPLAY to watch it). Ctrl+C ends it."
else
  export WINEPREFIX="${WINEPREFIX:-$HOME/.kovra-wine}"
  export WINEDEBUG="${WINEDEBUG:--all}"
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
  source scripts/wine-env.sh
  [ -f "$WINEPREFIX/system.reg" ] || /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
  kovra_wine_fonts
  echo "run: starting the configurator on $DISPLAY (prefix $WINEPREFIX); it starts the monitor, whose icon is in Wine's tray. Ctrl+C ends them."
fi
/usr/lib/wine/wine64 "$bin/KovraConfigEx.exe" &
configurator=$!
trap 'kill "$configurator" 2>/dev/null || true; wait "$configurator" 2>/dev/null || true; [ -n "${KOVRA_XVFB_PID:-}" ] && kovra_wine_down' EXIT INT TERM
wait "$configurator"
# The monitor stays in the tray after the configurator closes, as it does on Windows.
echo "run: the configurator ended; the monitor keeps running in Wine's tray (exit it from its menu)."
