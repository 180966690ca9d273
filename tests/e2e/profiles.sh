# Sourced by the profiles' scenarios after lib.sh: the profile selector in the configurator's
# title bar, the "Profiles" page of the "Advanced Setting" group, the system's file dialogs it
# opens, and a second probe of another program beside the first, so that the program in front
# can change under the pointer.
source "${BASH_SOURCE[0]%/*}/speed_page.sh"

# The selector, in the window; its list is a popup ("TvgPopupWindow") of five rows.
PROF_SELECTOR_X=375
PROF_SELECTOR_Y=44
# With the group scrolled to its end, the page's controls (centres, in the window).
PROF_LIST_X=347 # the list of programs, 250 x 78
PROF_LIST_Y=373
PROF_ADD_RUNNING_X=553
PROF_ADD_RUNNING_Y=346
PROF_EXPORT_X=283
PROF_EXPORT_Y=432
PROF_IMPORT_X=413
PROF_IMPORT_Y=432

# Opens the selector's list; sets LX LY LW LH to its place on the screen.
prof_open_selector() {
  e2e_config_click "$PROF_SELECTOR_X" "$PROF_SELECTOR_Y"
  page_wait_popups 1 "the profile selector did not open"
  read -r LX LY LW LH <<<"$(page_popups | head -n 1)"
}

# Selects profile N (1..5) in the selector.
prof_select() {
  prof_open_selector
  local row=$(((LH - 2) / 5))
  xdotool mousemove $((LX + 40)) $((LY + 1 + row * ($1 - 1) + row / 2))
  sleep 0.2
  xdotool click 1
  page_wait_popups 0 "the profile selector's list stayed open"
}

# Scrolls the "Advanced Setting" group to its end, where the "Profiles" page is whole, and
# waits until the window is still; keeps the shot as NAME.
prof_show_page() {
  xdotool mousemove $((WX + SPEED_PAGE_X)) $((WY + SPEED_PAGE_Y))
  sleep 0.2
  # More notches than the group needs: at its end a notch does nothing.
  xdotool click --repeat 8 --delay 60 5
  e2e_shot_still "$1"
}

# Clicks "Add Running Program" and waits for its menu; sets MX MY MW MH (page_click_item clicks
# a row of it) and keeps a shot as NAME.
prof_open_running() {
  e2e_config_click "$PROF_ADD_RUNNING_X" "$PROF_ADD_RUNNING_Y"
  page_wait_popups 1 "Add Running Program showed no menu"
  read -r MX MY MW MH <<<"$(page_popups | head -n 1)"
  e2e_shot_still "$1"
}

# The programs that stored profile N follows, as the tool reads the settings: "STATE NAMES".
prof_programs_line() { e2e_tool dump | sed -n "s/^programs $1 //p"; }
prof_programs_are() { [ "$(prof_programs_line "$1")" = "$2" ]; }
prof_expect_programs() {
  e2e_until 10 prof_programs_are "$1" "$2" ||
    e2e_fail "profile $1 is stored with the programs '$(prof_programs_line "$1")', not '$2'"
}

# Stored profile N's button B as the tool's dump reads it.
prof_button_line() { e2e_tool slot "$1" dump | sed -n "s/^button $2 //p"; }
prof_expect_button() {
  local got
  got=$(prof_button_line "$1" "$2")
  [ "$got" = "$3" ] || e2e_fail "profile $1's button $2 is stored as '$got', not '$3'"
}

# Waits until the monitor has profile N (1..5) in force, as it answers when asked.
prof_expect_active() {
  e2e_tool wait-slot $(($1 - 1)) 10000 >"$E2E_WORK/active.txt" ||
    e2e_fail "the monitor did not take profile $1 ($(cat "$E2E_WORK/active.txt"), 0-based)"
}

# ---- the system's file dialogs ---------------------------------------------------------------

# Wine's dialogs have the class "#32770" and take a while to go without a window manager.
prof_dialog_shown() { [ "$(e2e_window '#32770' visible)" = 1 ]; }
prof_dialog_gone() { e2e_tool wait-gone '#32770' 10000 >/dev/null; }

# Clicks the page's button at X Y, waits for the file dialog it opens, keeps a shot of it as
# NAME (none for ""), types PATH (a Windows path) into its file name box, which has the
# keyboard when it opens, and takes it with Return.
prof_file_dialog() {
  local x="$1" y="$2" name="$3" path="$4"
  e2e_config_click "$x" "$y"
  e2e_until 15 prof_dialog_shown || e2e_fail "no file dialog opened for $path"
  # Not a still shot: the caret blinks in the box. The dialog draws itself within moments.
  if [ -n "$name" ]; then
    sleep 0.5
    e2e_shot "$name"
  fi
  # Whatever name it offers goes first.
  xdotool key --delay 30 End shift+Home BackSpace
  xdotool type --delay 20 "$path"
  xdotool key Return
  prof_dialog_gone || e2e_fail "the file dialog for $path stayed open"
}

# ---- a second probe --------------------------------------------------------------------------

# Starts a copy of the probe as the program EXE (a path) over the rectangle X Y W H, with a
# window class of its own ("KovraInputProbeB", so that the first probe is still the one the
# lib's HELD and LETGO requests reach), and clicks it to the front. PROBE2_LOG is its log.
PROBE2_LOG=""
prof_start_second_probe() {
  local exe="$1" x="$2" y="$3" w="$4" h="$5"
  PROBE2_LOG="$E2E_WORK/probe2.log"
  PROBE2_X="$x" PROBE2_Y="$y"
  : >"$PROBE2_LOG"
  "$E2E_WINE" "$exe" "$(e2e_winpath "$PROBE2_LOG")" "$x" "$y" "$w" "$h" KovraInputProbeB >"$E2E_WORK/probe2.out" 2>&1 &
  E2E_PIDS+=("$!")
  e2e_until 30 grep -q '^[0-9.]* [0-9.]* READY mouse=1 key=1' "$PROBE2_LOG" || e2e_fail "the second probe did not start"
  # Its window is on the display once a move over it reaches it (READY comes before that).
  local cx=$((x + w / 2)) cy=$((y + h / 2))
  prof_mark2
  e2e_until 10 prof_move2 "$cx" "$cy" || e2e_fail "the second probe's window never showed"
  prof_mark2
  xdotool click 1
  e2e_until 10 prof_seen2 ' MSG LUP' || e2e_fail "the second probe missed its click"
}
# Moves the pointer to X Y (from beside it, as each try needs a move) and tells whether the
# second probe's window got the move (in its window's terms).
prof_move2() {
  xdotool mousemove "$1" $(($2 + 1)) mousemove "$1" "$2"
  sleep 0.1
  prof_seen2 " MSG MOVE x=$(($1 - PROBE2_X)) y=$(($2 - PROBE2_Y)) "
}

# Like e2e_mark and e2e_msgs, for the second probe's log.
PROBE2_MARK=0
prof_mark2() { PROBE2_MARK=$(wc -l <"$PROBE2_LOG"); }
prof_since2() { tail -n +$((PROBE2_MARK + 1)) "$PROBE2_LOG"; }
prof_seen2() { prof_since2 | grep -Eq -- "$1"; }
prof_msgs2() {
  prof_since2 | grep ' MSG ' | grep -v ' MOVE ' | cut -d' ' -f4- | sed -E 's/ x=-?[0-9]+ y=-?[0-9]+//'
}

# "Yes" of the topmost question: left of "No" (80 wide, 8 apart), at the popup's lower right
# corner inside its 16 and 12 pixel margins; then the rest a hand takes (page_nudge).
prof_answer_yes() {
  local px py pw ph
  read -r px py pw ph <<<"$(page_popups | head -n 1)"
  xdotool mousemove $((px + pw - 16 - 80 - 8 - 40)) $((py + ph - 12 - 12)) click 1
  page_wait_popups 0 "the question stayed open after Yes"
  page_nudge
}
