#!/usr/bin/env bash
# The button page end to end: select "Backward", open the function menu with "Button Setting",
# hover "Basic", click "Copy" and Apply. The registry then holds type 3, function 802 and
# Ctrl+C for the back button, its row reads "Copy", and the running monitor turns a physical
# back-button press into Ctrl+C.
source "$(dirname "$0")/../lib.sh" "$@"
source "$(dirname "$0")/../button_page.sh"
e2e_require_env
e2e_start_probe
e2e_install
[ -f "$E2E_APP/KovraConfigEx.exe" ] || e2e_skip "KovraConfigEx.exe not built"
e2e_tool clear >/dev/null
e2e_start_monitor
page_start

page_select_row 4 # "Backward", fifth row: "Forward" lies above it
e2e_shot_still selected
page_open_menu
page_hover_item 7 # "Basic"
page_wait_popups 2 "the Basic sub-menu did not open"
e2e_shot_still menu_basic
page_click_sub_item 1 # "Copy"
page_wait_popups 0 "the menu did not close"
e2e_shot_still caption_copy
page_apply
page_expect_button 4 "type 3 index 802 single 0 combo 2+67+0 hid 0:0"
[ "$(page_row_diff selected caption_copy 4)" -gt 0 ] || e2e_fail "the row's caption did not change"

# The probe's window lies under the configurator's: the window goes, the profile stays.
e2e_config_click "$PAGE_CLOSE_X" "$PAGE_CLOSE_Y"
e2e_tool wait-gone TKovraMouseSetting 10000 >/dev/null || e2e_fail "the configurator did not close"
# Its process too: a program that is still ending keeps its low-level hooks in the chain, where
# a slow one holds up the keys the monitor sends from reaching the probe's older hook.
e2e_until 10 e2e_gone "$E2E_CONFIG_PID" || e2e_fail "the configurator's process did not end"
e2e_reload
e2e_mark
xdotool click 8
e2e_sync
e2e_expect 10 'LLK UP vk=162 ext=0 inj=1'
e2e_quiet 2
e2e_same "synthesised" "$(e2e_injected)" \
  "LLK DOWN vk=162 ext=0 inj=1" "LLK DOWN vk=67 ext=0 inj=1" "LLK UP vk=67 ext=0 inj=1" "LLK UP vk=162 ext=0 inj=1"
[ "$(e2e_count 'MSG X')" -eq 0 ] || e2e_fail "the back button reached the application"
e2e_pass
