#!/usr/bin/env bash
# The first start on a clean account writes both stored values, with the default button table.
source "$(dirname "$0")/../lib.sh" "$@"
e2e_require_env
e2e_install

e2e_tool clear >/dev/null
# Nothing is stored before the monitor runs: the checks below would catch a monitor that
# writes nothing.
e2e_same "before the first start" "$(e2e_tool dump)" "profile 0" "setting 0"

e2e_start_monitor
dump=$(e2e_tool dump)
e2e_same "stored defaults" "$(echo "$dump" | grep -E '^(profile|setting|button|pointer|language|profile-index)')" \
  "profile 109472" "setting 31176" \
  "button 1 type 1 index 1 single 0 combo 0+0+0 hid 0:0" \
  "button 2 type 1 index 2 single 0 combo 0+0+0 hid 0:0" \
  "button 3 type 1 index 3 single 0 combo 0+0+0 hid 0:0" \
  "button 4 type 1 index 4 single 0 combo 0+0+0 hid 0:0" \
  "button 5 type 1 index 5 single 0 combo 0+0+0 hid 0:0" \
  "button 6 type 1 index 11 single 0 combo 0+0+0 hid 0:0" \
  "button 7 type 1 index 12 single 0 combo 0+0+0 hid 0:0" \
  "button 8 type 1 index 13 single 0 combo 0+0+0 hid 0:0" \
  "button 9 type 0 index 0 single 0 combo 0+0+0 hid 0:0" \
  "pointer-style 0" "language 0" "profile-index 0"
e2e_pass
