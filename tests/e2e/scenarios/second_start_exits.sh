#!/usr/bin/env bash
# A second start ends at once and leaves the first instance serving.
source "$(dirname "$0")/../lib.sh" "$@"
e2e_require_env
e2e_install
e2e_tool clear >/dev/null
e2e_start_monitor

"$E2E_WINE" "$E2E_APP/KovraMonitorEx.exe" >"$E2E_WORK/second.out" 2>&1 &
second=$!
E2E_PIDS+=("$second")
e2e_until 15 e2e_gone "$second" || e2e_fail "the second instance kept running"
e2e_gone "$E2E_MONITOR_PID" && e2e_fail "the first instance ended"
e2e_tool wait-window TKovraMonitorMainForm 5000 >/dev/null || e2e_fail "the first instance stopped serving"
e2e_pass
