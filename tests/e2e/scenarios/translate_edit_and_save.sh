#!/usr/bin/env bash
# The translator's tool with real input. Its export builds a language file. In the editor it
# opens, the Simplified Chinese translation of the "Apply" button is changed in the grid, a
# language is added and deleted again (after the question that names it), a text typed into
# the status bar's box is added, and the file is saved beside the tool. The saved kx.local
# still holds English, Simplified and Traditional Chinese in this order, with the new
# translation and the new text, and the configurator started on it shows the new caption on its
# Apply button (and nothing else of its bottom bar changed).
source "$(dirname "$0")/../lib.sh" "$@"
source "$(dirname "$0")/../button_page.sh"
e2e_require_env
e2e_install
[ -f "$E2E_BIN/kxtranslate.exe" ] || e2e_skip "kxtranslate.exe not built"
[ -f "$E2E_APP/KovraConfigEx.exe" ] || e2e_skip "KovraConfigEx.exe not built"
cp "$E2E_BIN/kxtranslate.exe" "$E2E_APP/"
KXLOCALGEN="$E2E_BIN/../host-tools/kxlocalgen"
[ -x "$KXLOCALGEN" ] || e2e_skip "the host's kxlocalgen is not built"

# Where the editor's controls sit in its client area (930 x 508).
ED_COMBO_X=175 ED_COMBO_Y=18
ED_ADD_LANG_X=339 ED_ADD_LANG_Y=18
ED_DEL_LANG_X=450 ED_DEL_LANG_Y=18
ED_TAB_Y=45           # the tabs' row; English, Simplified and Traditional Chinese from the left
ED_TAB_0804_X=228
ED_GRID_ROW_Y0=85     # centre of the grid's first row (tab row, header, then rows 19 apart)
ED_GRID_COL1_X=600    # the translation column
ED_CONST_BOX_X=260 ED_CONST_BOX_Y=488
ED_ADD_CONST_X=443 ED_ADD_CONST_Y=488
ED_SAVE_X=713 ED_SAVE_Y=488
NEW_TEXT="应用更改"
CONST_TEXT="Translator note"

# The editor's client area on the screen: sets EX, EY (its border is the system's).
editor_origin() {
  local rect x y w h border
  rect=$(e2e_window TkxLanguageDesignForm rect)
  [ -n "$rect" ] || e2e_fail "no editor window"
  read -r x y w h <<<"$rect"
  border=$(((w - 930) / 2))
  EX=$((x + border))
  EY=$((y + h - 508 - border))
}
editor_shown() { [ "$(e2e_window TkxLanguageDesignForm visible)" = 1 ]; }
# The editor's message popups are windows of their own; "gone" only when the tool answered.
popup_shown() { e2e_tool shown TvgPopupWindow | grep -q '^shown '; }
popup_gone() { e2e_tool count TvgPopupWindow | grep -q '^count ' && ! popup_shown; }
editor_click() { xdotool mousemove $((EX + $1)) $((EY + $2)) click 1; sleep 0.4; }

# The configurator in Simplified Chinese on the scenario's kx.local; keeps a still shot NAME.
config_shot() {
  page_start
  e2e_shot_still "$1"
  e2e_tool post-to TKovraMouseSetting 7036 >/dev/null || e2e_fail "could not close the configurator"
  e2e_tool wait-gone TKovraMouseSetting 10000 >/dev/null || e2e_fail "the configurator did not close"
}

e2e_tool clear >/dev/null
e2e_start_monitor
e2e_tool language 1 >/dev/null || e2e_fail "could not store the language"
config_shot config_before

# The command-line side: the collected texts with their translations, in the readable source's
# format, from which the build would make a language file.
"$E2E_WINE" "$E2E_APP/kxtranslate.exe" --export "$(e2e_winpath "$E2E_WORK/export.txt")" >"$E2E_WORK/export.out" 2>&1 ||
  e2e_fail "the export failed: $(cat "$E2E_WORK/export.out")"
grep -A1 -x "\[Apply\]" "$E2E_WORK/export.txt" | grep -qx "0804=应用" || e2e_fail "the export lacks Apply's translation"
"$KXLOCALGEN" "$E2E_WORK/export.txt" "$E2E_WORK/export.local" >"$E2E_WORK/export-gen.out" 2>&1 ||
  e2e_fail "the export does not build a language file: $(cat "$E2E_WORK/export-gen.out")"

"$E2E_WINE" "$E2E_APP/kxtranslate.exe" >"$E2E_WORK/kxtranslate.out" 2>&1 &
TOOL_PID=$!
E2E_PIDS+=("$TOOL_PID")
e2e_tool wait-window TkxLanguageDesignForm 30000 >/dev/null || e2e_fail "the editor did not open"
e2e_until 20 editor_shown || e2e_fail "the editor is not shown"
editor_origin
e2e_shot_still editor_open

# The Simplified Chinese tab, then the translation of "Apply" (its row: the original texts in
# their sorted order, as the export lists them).
editor_click "$ED_TAB_0804_X" "$ED_TAB_Y"
APPLY_ROW=$(grep -E '^\[.*\]$' "$E2E_WORK/export.txt" | sed 's/^\[\(.*\)\]$/\1/' | LC_ALL=C sort | grep -nx 'Apply' | cut -d: -f1)
[ -n "$APPLY_ROW" ] || e2e_fail "the export does not list Apply"
editor_click "$ED_GRID_COL1_X" $((ED_GRID_ROW_Y0 + 19 * (APPLY_ROW - 1)))
# F2 edits the cell in place; the old text is selected and typed over.
xdotool key F2 ctrl+a
e2e_shot_still cell_editing
xdotool type --delay 120 "$NEW_TEXT"
xdotool key Return
sleep 0.3
e2e_shot_still translation_changed

# A language added from the list, then deleted again.
editor_click "$ED_COMBO_X" "$ED_COMBO_Y"
sleep 0.5
e2e_shot_still language_list
editor_click "$ED_COMBO_X" $((ED_COMBO_Y + 30))
editor_click "$ED_ADD_LANG_X" "$ED_ADD_LANG_Y"
e2e_shot_still language_added
editor_click "$ED_DEL_LANG_X" "$ED_DEL_LANG_Y"
# It asks first, naming the language; the answer is its first button, Yes: left of No (80 wide,
# 8 apart), at the popup's lower right corner inside its 16 and 12 pixel margins.
e2e_until 10 popup_shown || e2e_fail "Delete Language did not ask"
e2e_shot_still delete_language_asks
read -r PX PY PW PH <<<"$(e2e_tool shown TvgPopupWindow | sed -n 's/^shown //p' | head -n 1)"
xdotool mousemove $((PX + PW - 16 - 80 - 8 - 40)) $((PY + PH - 12 - 12)) click 1
e2e_until 10 popup_gone || e2e_fail "the question stayed"
# Only a tab appeared: the deletion shows in the saved file below (three languages). The tab row
# cannot be compared here, as Wine leaves a window that had the keyboard on the display for a
# while after it is hidden when no window manager answers (Xvfb has none).
tabs_right() { e2e_region_diff "$1" "$2" $((EX + 500)) $((EY + ED_TAB_Y - 8)) 300 16; }
[ "$(tabs_right translation_changed language_added)" -gt 0 ] || e2e_fail "no tab for the added language"

# A text of one's own, typed into the status bar's box and added to the list.
editor_click "$ED_CONST_BOX_X" "$ED_CONST_BOX_Y"
xdotool type --delay 30 "$CONST_TEXT"
editor_click "$ED_ADD_CONST_X" "$ED_ADD_CONST_Y"
e2e_shot_still text_added

editor_click "$ED_SAVE_X" "$ED_SAVE_Y"
e2e_until 20 e2e_gone "$TOOL_PID" || e2e_fail "the tool did not end after the save"

# The saved file, read back as the readable source: three languages in their order (the tool
# refuses any other order), the changed translation and the new text.
"$KXLOCALGEN" --reverse "$E2E_APP/kx.local" "$E2E_WORK/saved.txt" >"$E2E_WORK/reverse.out" 2>&1 ||
  e2e_fail "the saved kx.local does not read back: $(cat "$E2E_WORK/reverse.out")"
grep -q "in 3 languages" "$E2E_WORK/reverse.out" || e2e_fail "not three languages: $(cat "$E2E_WORK/reverse.out")"
grep -A1 -x "\[Apply\]" "$E2E_WORK/saved.txt" | grep -qx "0804=$NEW_TEXT" || e2e_fail "the new translation was not saved"
grep -A2 -x "\[Apply\]" "$E2E_WORK/saved.txt" | grep -qx "0404=套用" || e2e_fail "the Traditional Chinese one changed"
grep -qx "\[$CONST_TEXT\]" "$E2E_WORK/saved.txt" || e2e_fail "the added text was not saved"

config_shot config_after
# Apply shows another caption; Restore Defaults and Discard are as they were. The window was
# centred both times (WX, WY from the last start).
changed=$(e2e_region_diff config_before config_after $((WX + PAGE_APPLY_X - 45)) $((WY + PAGE_APPLY_Y - 15)) 90 30)
[ "${changed:-0}" -gt 0 ] || e2e_fail "the Apply button shows what it showed before"
for x in "$PAGE_RESTORE_ALL_X" "$PAGE_DISCARD_X"; do
  # Inside the button, clear of Apply, whose hover may differ between the two shots.
  same=$(e2e_region_diff config_before config_after $((WX + x - 30)) $((WY + PAGE_APPLY_Y - 15)) 60 30)
  [ "$same" = 0 ] || e2e_fail "a button beside Apply changed too"
done
e2e_pass
