#!/usr/bin/env bash
# "Default" keeps the last Click, by real clicks: Backward gets "Click", the left button
# "Right Click"; "Default" on Backward would leave no Click, so the warning shows and Backward
# stays "Click"; Wheel Up then takes "Copy" without a warning. Apply stores exactly that.
source "$(dirname "$0")/../lib.sh" "$@"
source "$(dirname "$0")/../button_page.sh"
e2e_begin_config
page_start

page_select_row 4 # "Backward"
page_open_menu
page_click_item 0 # "Click"
page_wait_popups 0 "the menu did not close"
page_select_row 0
page_open_menu
page_click_item 1 # "Right Click"
page_wait_popups 0 "the menu did not close (or the Click rule refused)"

page_select_row 4
e2e_shot_still before_default
e2e_config_click "$PAGE_DEFAULT_X" "$PAGE_DEFAULT_Y"
page_wait_popups 1 "Default took the last Click away without a warning"
e2e_shot_still default_warning
page_click_last_button
page_wait_popups 0 "the warning stayed open after OK"
page_nudge
e2e_shot_still after_default
[ "$(page_row_diff before_default after_default 4)" -eq 0 ] || e2e_fail "Backward's row no longer reads Click"

page_select_row 5 # "Wheel Up"
page_open_menu
page_hover_item 7 # "Basic"
page_wait_popups 2 "the Basic sub-menu did not open"
page_click_sub_item 1 # "Copy"
page_wait_popups 0 "the menu did not close (or the Click rule refused)"
page_apply
page_expect_button 4 "type 1 index 1 single 0 combo 0+0+0 hid 0:0"
page_expect_button 6 "type 3 index 802 single 0 combo 2+67+0 hid 0:0"
page_expect_button 1 "type 1 index 2 single 0 combo 0+0+0 hid 0:0"
e2e_pass
