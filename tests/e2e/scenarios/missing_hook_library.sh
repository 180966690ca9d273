#!/usr/bin/env bash
# Without kxHook.dll the monitor says so in a message box and then keeps running, without hooks:
# every button passes.
source "$(dirname "$0")/../lib.sh" "$@"
e2e_require_env
e2e_install
rm -f "$E2E_APP/kxHook.dll"
e2e_tool clear >/dev/null

"$E2E_WINE" "$E2E_APP/KovraMonitorEx.exe" >"$E2E_WORK/monitor.out" 2>&1 &
E2E_MONITOR_PID=$!
E2E_PIDS+=("$E2E_MONITOR_PID")
e2e_until 30 xdotool search --name '^Error$' >/dev/null 2>&1 || e2e_fail "no message box"
box=$(xdotool search --name '^Error$' | head -1)
xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
xdotool key --window "$box" Return
e2e_tool wait-window TKovraMonitorMainForm 30000 >/dev/null || e2e_fail "the monitor did not go on after the message box"
e2e_gone "$E2E_MONITOR_PID" && e2e_fail "the monitor ended"

e2e_start_probe
e2e_tool button 4 combo 2 67 0 post >/dev/null || e2e_fail "profile not written"
e2e_tool wait-window TKovraMonitorMainForm 10000 >/dev/null
e2e_mark
xdotool click 8
e2e_sync
e2e_quiet 2
e2e_same "what the application got" "$(e2e_msgs)" "XDOWN data=1" "XUP data=1"
e2e_pass
