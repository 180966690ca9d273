#!/usr/bin/env bash
# Measures (not a test) how long the configurator's function menu stays on the screen after a
# click on one of its items: "Button Setting", over "Basic", a click on "Copy", ROUNDS times.
# Each sample runs from just before the click is sent to the moment the display has no window of
# the menu mapped any more, as the X server sees it (the windows a user sees, whatever Wine's own
# bookkeeping says); the display is polled as fast as xdotool answers. The median and all rounds
# are printed.
#   bash bench/win/menu_close.sh [BINDIR] [ROUNDS]   (default build/win64/bin and 10; build the win64 preset first)
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
bin="${1:-$root/build/win64/bin}"
rounds="${2:-10}"
work="$root/build/menu_close"

source scripts/wine-env.sh
# A display and prefix of its own unless the caller has one (kovra_wine_down stops only what
# kovra_wine_up started).
if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  kovra_wine_up "$work/wine" >/dev/null
fi
# The harness of the end-to-end scenarios and the button page's places and steps.
source tests/e2e/lib.sh "$bin" "$work/run"
source tests/e2e/button_page.sh
E2E_NAME=menu_close
trap 'e2e_cleanup; kovra_wine_down' EXIT
e2e_begin_config
page_start

# The configurator's mapped windows on the display: its main window, and the menu's while open.
mapped() { xdotool search --onlyvisible --classname 'kovraconfigex' 2>/dev/null | grep -c .; }
base=$(mapped)

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

samples=()
page_select_row 4
for ((i = 0; i < rounds; i++)); do
  page_open_menu
  page_hover_item 7
  page_wait_popups 2 "the Basic sub-menu did not open"
  read -r sx sy _ _ <<<"$(page_popups | head -n 1)"
  xdotool mousemove $((sx + 5)) $((sy + PAGE_MENU_ROW / 2))
  xdotool mousemove $((sx + 40)) $((sy + PAGE_MENU_ROW + PAGE_MENU_ROW / 2))
  e2e_until 10 test "$(mapped)" -gt "$base" || e2e_fail "the menu's windows are not on the display"
  sleep 0.3
  t0=$(date +%s%6N)
  xdotool click 1
  while [ "$(mapped)" -gt "$base" ]; do
    [ $(($(date +%s%6N) - t0)) -lt 30000000 ] || e2e_fail "the menu stayed on the display for 30 s"
  done
  t1=$(date +%s%6N)
  samples+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.0f\n", (b - a) / 1000 }')")
  # The next round starts from a still window.
  page_wait_popups 0 "the menu did not close"
  sleep 0.5
done
printf 'click on a menu item to no window of the menu on the display, under wine64, median of %d (ms)\n' "$rounds"
printf '  %-14s %8s   rounds: %s\n' "menu gone" "$(printf '%s\n' "${samples[@]}" | median)" "${samples[*]}"
e2e_pass
