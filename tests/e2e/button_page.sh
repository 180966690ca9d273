# Sourced by the button page's scenarios after lib.sh: where the page's controls sit in the
# configurator's window, and steps a user takes on it. The function menu and the message
# popups are windows of their own ("TvgPopupWindow"); the tool finds the visible ones.

# Centres of the page's controls, in the window.
PAGE_ROW_X=117
PAGE_ROW_Y0=93 # first row of the button list; the rows are 35 apart
PAGE_ASSIGN_X=356
PAGE_ASSIGN_Y=136 # "Button Setting"
PAGE_DEFAULT_X=541
PAGE_DEFAULT_Y=136 # "Default"
PAGE_APPLY_X=497
PAGE_APPLY_Y=476
PAGE_RESTORE_ALL_X=413
PAGE_RESTORE_ALL_Y=476
PAGE_DISCARD_X=597
PAGE_DISCARD_Y=476
PAGE_MENU_ROW=25 # height of a menu row

# Starts the configurator and waits until its window is on the display and still.
page_start() {
  e2e_start_config
  e2e_until 20 page_window_mapped || e2e_fail "no configurator window on the display"
  e2e_config_rect
  e2e_shot_still page_start
}
page_window_mapped() { [ "$(e2e_window TKovraMouseSetting visible)" = 1 ]; }

# Starts the configurator with Simplified Chinese stored and checks that it opened in it.
page_start_chinese() {
  e2e_store_chinese
  page_start
  e2e_expect_chinese_title
}

# The visible skinned popups, topmost first: "X Y W H" a line.
page_popups() { e2e_tool shown TvgPopupWindow | sed -n 's/^shown //p'; }
page_popup_count() { page_popups | grep -c .; }
page_popups_are() { [ "$(page_popup_count)" = "$1" ]; }
page_wait_popups() {
  e2e_until 10 page_popups_are "$1" || e2e_fail "$2 ($(page_popup_count) popups shown)"
}

# Selects the row at POSITION (0 = top) of the button list.
page_select_row() {
  e2e_config_click "$PAGE_ROW_X" $((PAGE_ROW_Y0 + 35 * $1))
  sleep 0.3
}

# Opens the function menu; sets MX MY MW MH to its place on the screen.
page_open_menu() {
  e2e_config_click "$PAGE_ASSIGN_X" "$PAGE_ASSIGN_Y"
  page_wait_popups 1 "the function menu did not open"
  read -r MX MY MW MH <<<"$(page_popups | head -n 1)"
}

# Points at row INDEX (0 = top) of the open menu, which opens a sub-menu beside it.
page_hover_item() {
  xdotool mousemove $((MX + 40)) $((MY + PAGE_MENU_ROW * $1 + PAGE_MENU_ROW / 2))
}

# Clicks row INDEX of the open menu. The choice takes effect and the menu is gone as the click
# is handled: the next click may follow at once.
page_click_item() {
  page_hover_item "$1"
  # The row has to be under the pointer for the menu before the press comes: on a loaded
  # machine a click right behind the move was seen to land on no row.
  sleep 0.4
  xdotool click 1
}
# A message popup takes the keyboard by being activated, and under Wine without a window
# manager hiding an activated window waits up to 2 s for one, input in that time going late:
# after such a popup closes the pointer rests, then moves onto the window (the mouse picture,
# which takes no clicks), as a hand does.
page_nudge() {
  sleep 3
  xdotool mousemove $((WX + 117)) $((WY + 420))
  sleep 1
}

# Clicks row INDEX of the sub-menu, the topmost popup, reaching it along its row.
page_click_sub_item() {
  local sx sy sw sh
  read -r sx sy sw sh <<<"$(page_popups | head -n 1)"
  [ "$sx" -ge $((MX + MW - 5)) ] || e2e_fail "the sub-menu at $sx,$sy is not beside the menu at $MX,$MY ${MW}x$MH"
  xdotool mousemove $((sx + 5)) $((sy + PAGE_MENU_ROW / 2))
  xdotool mousemove $((sx + 40)) $((sy + PAGE_MENU_ROW * $1 + PAGE_MENU_ROW / 2))
  sleep 0.4
  xdotool click 1
}

page_apply() { e2e_config_click "$PAGE_APPLY_X" "$PAGE_APPLY_Y"; }

# Waits until the stored profile's button N (1..9) reads as TEXT in the tool's dump.
page_button_line() { e2e_tool dump | sed -n "s/^button $1 //p"; }
page_button_is() { [ "$(page_button_line "$1")" = "$2" ]; }
page_expect_button() {
  e2e_until 10 page_button_is "$1" "$2" || e2e_fail "button $1 is stored as '$(page_button_line "$1")', not '$2'"
}

# How many pixels of the list row at POSITION differ between two shots.
page_row_diff() {
  e2e_region_diff "$1" "$2" $((WX + 37)) $((WY + 80 + 35 * $3)) 161 27
}

# Waits for the key dialog of CLASS (TFrmSingleKey, TFrmCombo); sets DX DY to its place.
page_wait_dialog() {
  local rect
  e2e_until 10 page_dialog_visible "$1" || e2e_fail "the dialog $1 did not open"
  rect=$(e2e_window "$1" rect)
  read -r DX DY DW DH <<<"$rect"
  # Centred over the configurator's window, wherever the system put that one.
  e2e_config_rect
  local dx=$(((DX + DW / 2) - (WX + WW / 2))) dy=$(((DY + DH / 2) - (WY + WH / 2)))
  [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] ||
    e2e_fail "the dialog $1 at $rect is not centred over the window at $WX $WY $WW $WH"
}
page_dialog_visible() { [ "$(e2e_window "$1" visible)" = 1 ]; }
page_dialog_gone() { ! e2e_tool window "$1" >/dev/null 2>&1 || [ "$(e2e_window "$1" visible)" != 1 ]; }

# OK of a key dialog: its panel starts 10 pixels in, the button at (141, 150) of the panel.
page_dialog_ok() {
  xdotool mousemove $((DX + 10 + 141 + 40)) $((DY + 150 + 11)) click 1
  e2e_until 10 page_dialog_gone "$1" || e2e_fail "the dialog $1 stayed open after OK"
}

# The hash of the stored profile image.
page_profile_hash() { e2e_tool hash | sed -n 's/^profile-hash //p'; }
page_profile_hash_is() { [ "$(page_profile_hash)" = "$1" ]; }

PAGE_CLOSE_X=634
PAGE_CLOSE_Y=41

# Restore Defaults, and its question's "No".
page_restore_all() {
  e2e_config_click "$PAGE_RESTORE_ALL_X" "$PAGE_RESTORE_ALL_Y"
  page_wait_popups 1 "Restore Defaults asked nothing"
}
# Clicks the last button of the topmost message popup ("No" of a question, "OK" of a warning):
# at the popup's lower right corner inside its 16 and 12 pixel margins.
page_click_last_button() {
  local px py pw ph
  read -r px py pw ph <<<"$(page_popups | head -n 1)"
  xdotool mousemove $((px + pw - 16 - 40)) $((py + ph - 12 - 12)) click 1
}
page_answer_no() {
  page_click_last_button
  page_wait_popups 0 "the question stayed open after No"
  page_nudge
}
