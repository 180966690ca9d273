#!/usr/bin/env bash
# Lost hooks come back by themselves. This Wine stops calling the low-level hooks of every
# running program when another program that had one ends (a bare program with one hook loses
# its hook the same way): from then on the monitor's buttons would do their native thing. Its
# watchdog finds the hooks gone from the devices' raw input and installs them again within its
# period; what a button held across the loss is let go. With the defaults the mouse is not
# hooked at all; taking a button over hooks it (read from the monitor's own report of its hooks).
source "$(dirname "$0")/../lib.sh" "$@"
e2e_require_env
e2e_start_probe
[ -f "$E2E_BIN/kxbarehook.exe" ] || e2e_skip "kxbarehook.exe not built"

e2e_install
e2e_tool clear >/dev/null
e2e_start_monitor

hook_state() { e2e_tool send-to TKovraMonitorMainForm 7641; }
state=$(hook_state) || e2e_fail "the monitor did not report its hooks"
[ $((state & 3)) -eq 1 ] || e2e_fail "with the defaults only the keyboard should be hooked (state $state)"

# Copy on the back button, "Single Key" Shift on the forward button.
e2e_tool button 4 combo 2 67 0 button 5 single 160 0 >/dev/null || e2e_fail "profile not written"
e2e_reload
state=$(hook_state)
[ $((state & 3)) -eq 3 ] || e2e_fail "a button taken over should hook the mouse (state $state)"

copy_works() {
  e2e_mark
  xdotool click 8
  e2e_expect 10 'LLK UP vk=162 ext=0 inj=1'
  e2e_quiet 2
  e2e_same "$1: synthesised" "$(e2e_injected)" \
    "LLK DOWN vk=162 ext=0 inj=1" "LLK DOWN vk=67 ext=0 inj=1" "LLK UP vk=67 ext=0 inj=1" "LLK UP vk=162 ext=0 inj=1"
  [ "$(e2e_count 'MSG X')" -eq 0 ] || e2e_fail "$1: the back button reached the application"
}
copy_works "before the loss"

# Shift held by the forward button while another hook program comes and goes. Under load the
# other program may end before it got its hook in place; then nothing was lost (the release is
# the monitor's as usual) and it is tried again with more time.
lost=0
for wait in 2 4 8; do
  e2e_mark
  xdotool mousedown 9
  e2e_expect 10 'LLK DOWN vk=160 ext=0 inj=1'
  "$E2E_WINE" "$E2E_BIN/kxbarehook.exe" >/dev/null 2>&1 &
  other=$!
  E2E_PIDS+=("$other")
  sleep "$wait"
  e2e_kill "$other"
  lost_at=$(date +%s%3N)
  # The probe's own eye goes blind the same way: it installs its hooks again to keep watching
  # (installing a hook afresh leaves the other programs' hooks as they are).
  e2e_tool post-to KovraInputProbe 32771 >/dev/null || e2e_fail "probe not reached"
  e2e_expect 10 'REHOOKED mouse=1 key=1'
  up_at=$(date +%s%3N)
  xdotool mouseup 9
  e2e_sync
  # A lost hook lets the release through to the application.
  if e2e_seen 'MSG XUP .*data=2'; then
    lost=1
    break
  fi
  e2e_expect 10 'LLK UP vk=160 ext=0 inj=1'
  e2e_log "the other program ended before its hook was in place; again, waiting longer"
done
[ "$lost" = 1 ] || e2e_fail "the hooks were never lost"
e2e_expect 10 'LLK UP vk=160 ext=0 inj=1'
released=$(e2e_since | grep -m1 'LLK UP vk=160 ext=0 inj=1' | cut -d' ' -f2)
e2e_log "Shift let go $((${released%.*} - up_at)) ms after the release the hook missed" \
  "($((${released%.*} - lost_at)) ms after the other program ended)"
e2e_expect_nothing_held "after the loss"
state=$(hook_state)
[ $((state >> 8)) -ge 1 ] || e2e_fail "the monitor reports no re-installation (state $state)"
[ $((state & 3)) -eq 3 ] || e2e_fail "both hooks should be back (state $state)"

copy_works "after the loss"
e2e_expect_nothing_held "at the end"
e2e_pass
