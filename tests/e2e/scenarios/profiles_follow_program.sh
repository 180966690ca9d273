#!/usr/bin/env bash
# Profiles that follow the program in front, set up with real clicks: profile 1 gives "Backward"
# Copy; profile 2 is given the program of a second probe from "Add Running Program" and
# "Backward" Single Key A; Apply stores both and the list. Two probes of different programs
# stand side by side: the back button over the first, once a click brought it to the front, is
# Ctrl+C, over the second A. A switch of the program in front while the button is held lets go
# of the A it held, and nothing stays down.
source "$(dirname "$0")/../lib.sh" "$@"
source "$(dirname "$0")/../button_page.sh"
source "$(dirname "$0")/../profiles.sh"
e2e_require_env

# Two programs of their own names: the left and the right half of the screen.
mkdir -p "$E2E_WORK/probes"
cp "$E2E_BIN/kxprobe.exe" "$E2E_WORK/probes/kxprobe_a.exe" || e2e_fail "no probe to copy"
cp "$E2E_BIN/kxprobe.exe" "$E2E_WORK/probes/kxprobe_b.exe"
A_X=300 # points inside each half, clear of the configurator's window
B_X=1100
Y=150
E2E_PROBE_EXE="$E2E_WORK/probes/kxprobe_a.exe"
e2e_start_probe 0 0 640 1024
prof_start_second_probe "$E2E_WORK/probes/kxprobe_b.exe" 640 0 640 1024

# The back button over B, with B in front: without the monitor, B gets it as it is.
back_over() {
  e2e_mark
  prof_mark2
  xdotool mousemove "$1" "$Y" click 8
  e2e_sync
}
back_over "$B_X"
e2e_quiet 2
e2e_same "B without the monitor" "$(prof_msgs2)" "XDOWN data=1" "XUP data=1"
e2e_same "synthesised without the monitor" "$(e2e_injected)"

e2e_begin_config
page_start

# Profile 1: Backward does Copy.
page_select_row 4 # "Backward"
page_open_menu
page_hover_item 7 # "Basic"
page_wait_popups 2 "the Basic sub-menu did not open"
page_click_sub_item 1 # "Copy"
page_wait_popups 0 "the function menu did not close"

# Profile 2: the second probe's program, and Backward presses A.
prof_select 2
prof_show_page profile2_page
# The menu lists the programs by file name (the desktop's explorer.exe among them): B's last.
prof_open_running running_programs
[ $((MH / PAGE_MENU_ROW)) -ge 2 ] || e2e_fail "the menu does not offer both probes"
page_click_item $((MH / PAGE_MENU_ROW - 1)) # "kxprobe_b.exe"
page_wait_popups 0 "the menu of running programs did not close"
e2e_shot_still profile2_program_added
page_select_row 4
page_open_menu
page_click_item 5 # "Single Key"
page_wait_dialog TFrmSingleKey
xdotool key a
page_dialog_ok TFrmSingleKey
page_apply

prof_expect_programs 2 "1 kxprobe_b.exe"
prof_expect_button 1 4 "type 3 index 802 single 0 combo 2+67+0 hid 0:0"
prof_expect_button 2 4 "type 8 index 6 single 65 combo 0+0+0 hid 0:0"
# Nothing else follows a program.
for n in 3 4 5; do prof_expect_programs "$n" "0 -"; done

# The probes lie under the configurator's window: it goes, and so does its process (a program
# still ending keeps its hooks in the chain, where they hold up what the monitor sends).
e2e_config_click "$PAGE_CLOSE_X" "$PAGE_CLOSE_Y"
e2e_tool wait-gone TKovraMouseSetting 10000 >/dev/null || e2e_fail "the configurator did not close"
e2e_until 10 e2e_gone "$E2E_CONFIG_PID" || e2e_fail "the configurator's process did not end"

# A in front: profile 1, Copy. The monitor heard of the change from Apply.
xdotool mousemove "$A_X" "$Y" click 1
prof_expect_active 1
back_over "$A_X"
e2e_expect 10 'LLK UP vk=162 ext=0 inj=1'
e2e_quiet 2
e2e_same "synthesised over A" "$(e2e_injected)" \
  "LLK DOWN vk=162 ext=0 inj=1" "LLK DOWN vk=67 ext=0 inj=1" "LLK UP vk=67 ext=0 inj=1" "LLK UP vk=162 ext=0 inj=1"
e2e_msgs | grep -qx 'KEYDOWN vk=67 ext=0' || e2e_fail "A, in front, did not get the C of Ctrl+C"
[ "$(e2e_count 'MSG X')" -eq 0 ] || e2e_fail "the back button reached A"

# B in front: profile 2, A down and up.
xdotool mousemove "$B_X" "$Y" click 1
prof_expect_active 2
back_over "$B_X"
e2e_expect 10 'LLK UP vk=65 ext=0 inj=1'
e2e_quiet 2
e2e_same "synthesised over B" "$(e2e_injected)" "LLK DOWN vk=65 ext=0 inj=1" "LLK UP vk=65 ext=0 inj=1"
e2e_same "what B got" "$(prof_msgs2)" "KEYDOWN vk=65 ext=0" "KEYUP vk=65 ext=0"
e2e_expect_nothing_held "after the back button over B"

# Held over B while A comes to the front: the switch lets go of the A, before the button is
# released, and the release under profile 1 leaves nothing down either. Under X the window a
# button went down in keeps the pointer until the button is up, so a click cannot bring A
# forward meanwhile: A comes forward by itself, as a program that pops up does.
e2e_mark
xdotool mousemove "$B_X" "$Y"
e2e_x_down 8
e2e_expect 10 'LLK DOWN vk=65 ext=0 inj=1'
e2e_tool post-to KovraInputProbe 32772 >/dev/null || e2e_fail "the first probe was not reached"
e2e_expect 10 ' FRONT '
e2e_seen ' FRONT ok=1 front=1' || e2e_fail "the first probe could not come to the front"
prof_expect_active 1
e2e_expect 10 'LLK UP vk=65 ext=0 inj=1'
held=$(e2e_held) || e2e_fail "the probe did not report what is held"
[[ ! "$held" =~ [=,]65(,|\ |$) ]] || e2e_fail "A is still down after the switch: $held"
e2e_x_up 8
e2e_sync
e2e_quiet 2
e2e_expect_nothing_held "after the switch with the button held"
e2e_pass
