#!/usr/bin/env bash
# A profile carried through a file with real clicks: profile 2 is given Single Key A on
# "Backward" and applied, "Export…" writes it to a file through the system's Save dialog,
# "Restore Defaults" (Yes) resets it, "Import…" reads the file back through the Open dialog and
# Apply stores it: the stored image is the file, byte for byte, and profile 1 was left alone.
# A truncated file and one with an unknown function are refused with a message, and the stored
# image stays as it was.
source "$(dirname "$0")/../lib.sh" "$@"
source "$(dirname "$0")/../button_page.sh"
source "$(dirname "$0")/../profiles.sh"
e2e_begin_config
page_start
FILE="$E2E_WORK/profile2.kxprofile"

prof_select 2
page_select_row 4 # "Backward"
page_open_menu
page_click_item 5 # "Single Key"
page_wait_dialog TFrmSingleKey
xdotool key a
page_dialog_ok TFrmSingleKey
page_apply
prof_expect_button 2 4 "type 8 index 6 single 65 combo 0+0+0 hid 0:0"
slot_hash() { e2e_tool slot "$1" hash | sed -n 's/^profile-hash //p'; }
PROFILE1=$(slot_hash 1)

prof_show_page profile2_page
prof_file_dialog "$PROF_EXPORT_X" "$PROF_EXPORT_Y" export_dialog "$(e2e_winpath "$FILE")"
e2e_until 10 test -s "$FILE" || e2e_fail "no file was exported"
[ "$(head -c 8 "$FILE")" = KXPROFIL ] || e2e_fail "the exported file does not start with its signature"
[ "$(e2e_tool file "$FILE" dump | sed -n 's/^button 4 //p')" = "type 8 index 6 single 65 combo 0+0+0 hid 0:0" ] ||
  e2e_fail "the exported file does not hold the profile's Backward"

page_restore_all
prof_answer_yes
e2e_shot_still restored
[ "$(page_row_diff profile2_page restored 4)" -gt 0 ] || e2e_fail "Restore Defaults left the Backward row as it was"
prof_file_dialog "$PROF_IMPORT_X" "$PROF_IMPORT_Y" import_dialog "$(e2e_winpath "$FILE")"
page_popups_are 0 || e2e_fail "the import of the exported file was refused"
e2e_shot_still imported
page_apply
stored_is_file() {
  e2e_tool slot 2 save "$E2E_WORK/stored.bin" >/dev/null && cmp -s "$E2E_WORK/stored.bin" "$FILE"
}
e2e_until 10 stored_is_file || e2e_fail "the stored profile 2 is not the exported file: $(cmp "$E2E_WORK/stored.bin" "$FILE")"
[ "$(slot_hash 1)" = "$PROFILE1" ] || e2e_fail "profile 1 changed"

# Damaged files: each is refused with a message. The profile shown stays as it was (a second
# export is the first file again, and it comes after Apply, which therefore stored nothing new).
STORED=$(slot_hash 2)
head -c 60000 "$FILE" >"$E2E_WORK/truncated.kxprofile"
e2e_tool file "$E2E_WORK/unknown_function.kxprofile" load "$FILE" button 4 type 77 >/dev/null ||
  e2e_fail "could not make the damaged file"
for damaged in truncated unknown_function; do
  prof_file_dialog "$PROF_IMPORT_X" "$PROF_IMPORT_Y" "" "$(e2e_winpath "$E2E_WORK/$damaged.kxprofile")"
  page_wait_popups 1 "the $damaged file was taken without a word"
  e2e_shot_still "refused_$damaged"
  page_click_last_button # "OK"
  page_wait_popups 0 "the message about the $damaged file stayed open"
  page_nudge
done
page_apply
prof_file_dialog "$PROF_EXPORT_X" "$PROF_EXPORT_Y" "" "$(e2e_winpath "$E2E_WORK/again.kxprofile")"
e2e_until 10 cmp -s "$E2E_WORK/again.kxprofile" "$FILE" || e2e_fail "a refused file changed the profile shown"
[ "$(slot_hash 2)" = "$STORED" ] || e2e_fail "a refused file changed the stored profile 2"
e2e_pass
