#!/usr/bin/env bash
# A truncated kx.local and a config.ini full of garbage beside the monitor: it starts, serves,
# and still carries out a button's function.
source "$(dirname "$0")/../lib.sh" "$@"
e2e_require_env
e2e_start_probe
e2e_install
if [ -f "$E2E_APP/kx.local" ]; then
  size=$(stat -c %s "$E2E_APP/kx.local")
  truncate -s $((size / 3)) "$E2E_APP/kx.local"
else
  printf '\xff\xfe[garbage' >"$E2E_APP/kx.local"
fi
head -c 4096 /dev/urandom >"$E2E_APP/config.ini"
printf '\n[Driver]\nInfFileName=%s\n[' "$(head -c 3000 /dev/zero | tr '\0' 'x')" >>"$E2E_APP/config.ini"

e2e_tool clear >/dev/null
e2e_start_monitor
e2e_tool button 4 combo 2 67 0 >/dev/null || e2e_fail "profile not written"
e2e_reload
e2e_mark
xdotool click 8
e2e_expect 10 'LLK UP vk=162 ext=0 inj=1'
e2e_gone "$E2E_MONITOR_PID" && e2e_fail "the monitor ended"
e2e_pass
