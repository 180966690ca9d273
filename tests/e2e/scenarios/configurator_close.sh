#!/usr/bin/env bash
# With a monitor running, the configurator starts no second one and opens in the stored
# language; Discard and the close button end it without storing anything.
source "$(dirname "$0")/../lib.sh" "$@"
e2e_begin_config
e2e_store_chinese

xdotool mousemove 5 1000
e2e_start_config
e2e_config_rect
[ "$(e2e_tool count TKovraMonitorMainForm)" = "count 1" ] || e2e_fail "a second monitor window appeared"
e2e_gone "$E2E_MONITOR_PID" && e2e_fail "the monitor ended"
e2e_expect_chinese_title
e2e_shot_still 01-chinese
stored=$(e2e_tool dump hash)

# Another row of the button list, then Discard: the program ends, nothing is stored.
e2e_config_click 100 128
e2e_config_wait_change 01-chinese 02-row2-selected 37 115 161 27
e2e_config_click 597 476
e2e_until 10 e2e_gone "$E2E_CONFIG_PID" || e2e_fail "Discard did not end the configurator"
[ "$(e2e_tool dump hash)" = "$stored" ] || e2e_fail "Discard changed the stored profile"

# The close button does the same.
e2e_start_config
e2e_config_rect
e2e_config_click 634 41
e2e_until 10 e2e_gone "$E2E_CONFIG_PID" || e2e_fail "the close button did not end the configurator"
[ "$(e2e_tool dump hash)" = "$stored" ] || e2e_fail "closing changed the stored profile"
e2e_gone "$E2E_MONITOR_PID" && e2e_fail "closing the configurator ended the monitor"
e2e_pass
