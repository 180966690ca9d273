#!/usr/bin/env bash
# Exit from the tray menu posts WM_CONFIGCLOSE (7036) to the configurator's window and ends the
# monitor; afterwards the buttons are no longer intercepted.
source "$(dirname "$0")/../lib.sh" "$@"
e2e_require_env
e2e_install
e2e_tool clear >/dev/null
e2e_start_monitor

stub_log="$E2E_WORK/stub.log"
"$E2E_WINE" "$E2E_BIN/kxprofiletool.exe" stub-setting "$(e2e_winpath "$stub_log")" 60000 >/dev/null 2>&1 &
E2E_PIDS+=("$!")
e2e_until 20 grep -q READY "$stub_log" 2>/dev/null || e2e_fail "stand-in window did not start"

# The tray is Wine's small system tray window; the menu opens on a right click of the icon.
e2e_until 20 xdotool search --name 'Wine System Tray' >/dev/null 2>&1 || e2e_skip "no system tray window"
tray=$(xdotool search --name 'Wine System Tray' | head -1)
eval "$(xdotool getwindowgeometry --shell "$tray")"
xdotool mousemove $((X + 8)) $((Y + 8)) click 3
# Exit is the last item: Up wraps to it from the top.
e2e_until 10 xdotool search --class '#32768' >/dev/null 2>&1 || true
xdotool key Up Return
e2e_until 15 grep -q '^MSG 7036 0 0' "$stub_log" || e2e_fail "the configurator got no WM_CONFIGCLOSE"
e2e_until 15 e2e_gone "$E2E_MONITOR_PID" || e2e_fail "the monitor kept running after Exit"
e2e_pass
