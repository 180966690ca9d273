#!/usr/bin/env bash
# Keys captured in the dialogs: "Single Key" on the middle button takes A (also when Shift is
# held around it), "Combo Key" on the wheel-up row takes Ctrl+C; Apply stores both.
source "$(dirname "$0")/../lib.sh" "$@"
source "$(dirname "$0")/../button_page.sh"
e2e_require_env
e2e_install
[ -f "$E2E_APP/KovraConfigEx.exe" ] || e2e_skip "KovraConfigEx.exe not built"
e2e_tool clear >/dev/null
e2e_start_monitor
page_start

page_select_row 2 # "Middle Click"
page_open_menu
page_click_item 5 # "Single Key"
page_wait_dialog TFrmSingleKey
xdotool key a
e2e_shot_still single_key_dialog
page_dialog_ok TFrmSingleKey
page_apply
page_expect_button 3 "type 8 index 6 single 65 combo 0+0+0 hid 0:0"

# Shift held around A: A is the key meant.
page_open_menu
page_click_item 5
page_wait_dialog TFrmSingleKey
xdotool key b
xdotool keydown shift key a keyup shift
page_dialog_ok TFrmSingleKey
page_apply
page_expect_button 3 "type 8 index 6 single 65 combo 0+0+0 hid 0:0"

page_select_row 5 # "Wheel Up"
page_open_menu
page_click_item 6 # "Combo Key"
page_wait_dialog TFrmCombo
xdotool key ctrl+c
e2e_shot_still combo_key_dialog
page_dialog_ok TFrmCombo
e2e_shot_still caption_keys
page_apply
page_expect_button 6 "type 3 index 7 single 0 combo 2+67+0 hid 0:0"
e2e_pass
