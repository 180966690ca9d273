#!/usr/bin/env bash
# The profile selector open and the "Profiles" page with a list of programs, in English and in
# Simplified Chinese: shots to look at (a long program name, one of CJK letters). The selector
# lists five profiles, named by their first program or numbered; the page shows the list only
# for a profile that follows programs.
source "$(dirname "$0")/../lib.sh" "$@"
source "$(dirname "$0")/../button_page.sh"
source "$(dirname "$0")/../profiles.sh"
e2e_begin_config
LONG=a_program_with_a_rather_long_file_name_to_see_how_it_fits.exe
e2e_tool programs 2 1 "kxprobe_b.exe;Notepad.exe;$LONG" programs 3 1 "游戏.exe" programs 5 1 "$LONG" >/dev/null ||
  e2e_fail "could not store the programs"

# The share of bright pixels (the entries' text) in the list box's inside, clear of its frame,
# in shot NAME, in tenths of a percent: none where the page shows no list, some where it lists
# programs, never most of it (a field drawn bright instead of in the skin's dark).
list_text() {
  convert "$E2E_WORK/$1.png" -crop "230x60+$((WX + PROF_LIST_X - 115))+$((WY + PROF_LIST_Y - 30))" +repage \
    -colorspace Gray -threshold 50% -format '%[fx:int(1000 * mean)]' info:
}

# Shots of the open selector and of profiles 1 and 2's pages, named after LANG.
shots() {
  local lang="$1"
  prof_open_selector
  # Five rows, as tall as the box's own.
  [ $(((LH - 2) % 5)) = 0 ] && [ "$LH" -ge 80 ] && [ "$LH" -le 130 ] ||
    e2e_fail "the selector's list ($LW x $LH) does not hold five rows"
  e2e_shot_still "selector_$lang"
  # A second click on the box closes its list.
  e2e_config_click "$PROF_SELECTOR_X" "$PROF_SELECTOR_Y"
  page_wait_popups 0 "the profile selector's list stayed open"
  prof_show_page "profile1_page_$lang"
  prof_select 2
  e2e_shot_still "programs_$lang"
  [ "$(list_text "profile1_page_$lang")" = 0 ] || e2e_fail "profile 1's page shows a list"
  local text
  text=$(list_text "programs_$lang")
  [ "$text" -gt 5 ] && [ "$text" -lt 300 ] || e2e_fail "profile 2's programs are not listed ($text per mille bright)"
}

page_start
shots en
e2e_tool post-to TKovraMouseSetting 7036 >/dev/null || e2e_fail "could not close the configurator"
e2e_tool wait-gone TKovraMouseSetting 10000 >/dev/null || e2e_fail "the configurator did not close"
e2e_tool wait-free KOVRAMOUSECONFIGCLASS 10000 >/dev/null
page_start_chinese
shots zh
# The page's texts are translated.
[ "$(e2e_region_diff programs_en programs_zh $((WX + 210)) $((WY + 315)) 420 130)" -gt 0 ] ||
  e2e_fail "the page reads the same in Chinese"
e2e_pass
