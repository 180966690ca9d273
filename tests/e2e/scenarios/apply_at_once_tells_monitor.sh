#!/usr/bin/env bash
# Only real clicks, as a quick hand makes them: "Backward" selected, "Button Setting", over
# "Basic", "Copy", and Apply at once after it, with no rest. The menu is gone before Apply is
# clicked, the registry holds Copy for the back button, and the running monitor, told by the
# configurator's own Apply (nothing here tells it), turns a physical back-button press into
# Ctrl+C.
source "$(dirname "$0")/../lib.sh" "$@"
source "$(dirname "$0")/../button_page.sh"
e2e_require_env
e2e_start_probe
e2e_begin_config
page_start

page_select_row 4 # "Backward"
page_open_menu
page_hover_item 7 # "Basic"
page_wait_popups 2 "the Basic sub-menu did not open"
page_click_sub_item 1 # "Copy"
page_apply
# The menu went with the click, not after a while.
page_popups_are 0 || e2e_fail "the menu was still on the screen when Apply was clicked"
page_expect_button 4 "type 3 index 802 single 0 combo 2+67+0 hid 0:0"

# The probe's window lies under the configurator's: the window goes, the profile stays. The
# monitor has had its reload from Apply; a press that comes before it is taken is tried again.
e2e_config_click "$PAGE_CLOSE_X" "$PAGE_CLOSE_Y"
e2e_tool wait-gone TKovraMouseSetting 10000 >/dev/null || e2e_fail "the configurator did not close"
copies() {
  e2e_mark
  xdotool click 8
  e2e_sync
  e2e_quiet 2
  e2e_seen 'LLK UP vk=162 ext=0 inj=1'
}
e2e_until 10 copies || e2e_fail "the monitor never turned the back button into Ctrl+C"
e2e_same "synthesised" "$(e2e_injected)" \
  "LLK DOWN vk=162 ext=0 inj=1" "LLK DOWN vk=67 ext=0 inj=1" "LLK UP vk=67 ext=0 inj=1" "LLK UP vk=162 ext=0 inj=1"
[ "$(e2e_count 'MSG X')" -eq 0 ] || e2e_fail "the back button reached the application"
e2e_expect_nothing_held "after the back button"
e2e_pass
