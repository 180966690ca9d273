#!/usr/bin/env bash
# The button page in Simplified Chinese: the function menu and its "Basic" sub-menu open in the
# stored language, and so do both key dialogs (shots to look at); choices there are stored as in
# English.
source "$(dirname "$0")/../lib.sh" "$@"
source "$(dirname "$0")/../button_page.sh"
e2e_begin_config
page_start_chinese

page_select_row 4
page_open_menu
page_hover_item 7
page_wait_popups 2 "the Basic sub-menu did not open"
e2e_shot_still menu_basic_chinese
page_click_sub_item 2 # "Paste"
page_wait_popups 0 "the menu did not close"
e2e_shot_still caption_chinese
page_apply
page_expect_button 4 "type 3 index 803 single 0 combo 2+86+0 hid 0:0"

page_select_row 2 # the middle button
page_open_menu
page_click_item 5 # "Single Key"
page_wait_dialog TFrmSingleKey
xdotool key b
e2e_shot_still single_key_dialog_chinese
page_dialog_ok TFrmSingleKey
page_open_menu
page_click_item 6 # "Combo Key"
page_wait_dialog TFrmCombo
xdotool key ctrl+x
e2e_shot_still combo_key_dialog_chinese
page_dialog_ok TFrmCombo
page_apply
page_expect_button 3 "type 3 index 7 single 66 combo 2+88+0 hid 0:0"
e2e_pass
