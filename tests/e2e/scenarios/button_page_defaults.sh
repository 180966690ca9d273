#!/usr/bin/env bash
# What keeps or undoes edits on the button page: the last Click cannot be given away (the
# warning, answered with Return), Restore Defaults answered No keeps an edit and answered Yes
# followed by Apply stores the default image byte for byte; Discard and the close button
# after an edit store nothing.
source "$(dirname "$0")/../lib.sh" "$@"
source "$(dirname "$0")/../button_page.sh"
e2e_require_env
e2e_install
[ -f "$E2E_APP/KovraConfigEx.exe" ] || e2e_skip "KovraConfigEx.exe not built"
e2e_tool clear >/dev/null
e2e_start_monitor
page_start
defaults=$(page_profile_hash)
[ -n "$defaults" ] || e2e_fail "the configurator stored no profile"

# "Right Click" for the only Click: refused with the warning.
page_select_row 0
page_open_menu
page_click_item 1
page_wait_popups 1 "no warning for the last Click"
e2e_shot_still click_warning
xdotool key Return
page_wait_popups 0 "the warning stayed open"
page_nudge
page_apply
sleep 1
[ "$(page_profile_hash)" = "$defaults" ] || e2e_fail "the refused choice was stored"

# An edit, then Restore Defaults: No keeps it, Yes and Apply store the defaults.
page_select_row 4
page_open_menu
page_hover_item 7
page_wait_popups 2 "the Basic sub-menu did not open"
page_click_sub_item 1
page_wait_popups 0 "the menu did not close"
page_restore_all
e2e_shot_still restore_question
page_answer_no
page_apply
page_expect_button 4 "type 3 index 802 single 0 combo 2+67+0 hid 0:0"
page_restore_all
xdotool key Return # Yes has the keyboard
page_wait_popups 0 "the question stayed open"
page_nudge
page_apply
e2e_until 10 page_profile_hash_is "$defaults" || e2e_fail "Restore Defaults and Apply did not store the default image"

# Discard, then the close button, each after an edit: nothing is stored.
for way in discard close; do
  page_select_row 1
  page_open_menu
  page_click_item 2 # "Middle Click"
  page_wait_popups 0 "the menu did not close"
  if [ "$way" = discard ]; then
    e2e_config_click "$PAGE_DISCARD_X" "$PAGE_DISCARD_Y"
  else
    e2e_config_click "$PAGE_CLOSE_X" "$PAGE_CLOSE_Y"
  fi
  e2e_tool wait-gone TKovraMouseSetting 10000 >/dev/null || e2e_fail "$way did not close the window"
  [ "$(page_profile_hash)" = "$defaults" ] || e2e_fail "$way stored the edit"
  [ "$way" = close ] || page_start
done
e2e_pass
