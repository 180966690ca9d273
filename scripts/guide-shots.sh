#!/usr/bin/env bash
# Refreshes the pictures of the user's guide (docs/images/) from what the programs show now:
# builds the 64-bit programs and the end-to-end tools, runs them under wine64 on a private
# display with the end-to-end scenarios' library, once in English and once in Simplified
# Chinese, and keeps crops of the configurator, its function menu, the profile selector and a
# profile's programs, the tray menu, the about box and the installer's first page.
#
#   bash scripts/guide-shots.sh [BUILD_DIR]      (default build/win64, the win64 preset's)
#
# The installer is build/package/KovraSetup-*-x64.exe (scripts/package.sh), or the one
# KOVRA_SHOTS_SETUP names; without one its page is left as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
images="$root/docs/images"

# ---- one language, in a process of its own (the scenario library owns its exit) ------------
if [ "${1:-}" = --shoot ]; then
  lang="$2" index="$3" bin="$4" work="$5" setup="${6:-}"
  set +e
  source "$root/tests/e2e/lib.sh" "$bin" "$work"
  E2E_NAME="shots-$lang"
  e2e_require_env
  e2e_install
  e2e_tool clear >/dev/null
  # The monitor writes the default settings at its start; the language goes into them, and the
  # monitor takes it on the reload.
  e2e_start_monitor
  e2e_tool language "$index" >/dev/null || e2e_fail "language not stored"
  # Profile 2 follows two programs, for the pictures of the profiles.
  e2e_tool programs 2 1 "game.exe;editor.exe" >/dev/null || e2e_fail "programs not stored"
  e2e_reload
  source "$root/tests/e2e/button_page.sh"
  source "$root/tests/e2e/profiles.sh"

  # A crop of the last shot: X Y W H on the screen, a margin around it.
  crop() {
    local name="$1" x="$2" y="$3" w="$4" h="$5" m=6 scale="${6:-100%}"
    convert "$E2E_WORK/$name.png" -crop "$((w + 2 * m))x$((h + 2 * m))+$((x - m))+$((y - m))" +repage \
      -scale "$scale" -strip "$images/$name-$lang.png" || e2e_fail "no picture $name"
    e2e_log "$images/$name-$lang.png"
  }
  # The visible skinned popups (the function menu and its sub-menus), topmost first, as
  # "X Y W H" lines; empty when the tool cannot tell.
  popups() { e2e_tool shown TvgPopupWindow 2>/dev/null | sed -n 's/^shown //p'; }

  # The configurator's window as it opens.
  e2e_start_config
  config_shown() { [ "$(e2e_window TKovraMouseSetting visible)" = 1 ]; }
  e2e_until 20 config_shown || e2e_fail "no configurator window"
  e2e_config_rect
  e2e_shot_still configurator
  crop configurator "$WX" "$WY" "$WW" "$WH"

  # "Advanced Setting" scrolled down to the pointer styles (two wheel notches), the third one
  # chosen; the pointer then rests on the mouse picture, away from the page.
  xdotool mousemove $((WX + 420)) $((WY + 300)) click 5 click 5
  sleep 1
  xdotool mousemove $((WX + 400)) $((WY + 409)) click 1
  sleep 0.5
  xdotool mousemove $((WX + 117)) $((WY + 420))
  e2e_shot_still pointer-style
  crop pointer-style $((WX + 203)) $((WY + 253)) 449 204

  # Its function menu, for the selected button, with the "Basic" sub-menu (8th row) open. The
  # menu opens at the pointer; where exactly, the tool tells when it can list popups.
  e2e_config_click 356 136
  # (In a subshell: the library ends the process when nothing changes.)
  if (e2e_config_wait_change configurator menu-open 360 145 150 200); then
    mx=$((WX + 362)) my=$((WY + 142))
    if [ -n "$(popups)" ]; then read -r mx my _ _ <<<"$(popups | tail -n 1)"; fi
    xdotool mousemove $((mx + 5)) $((my + 12)) mousemove $((mx + 40)) $((my + 25 * 7 + 12))
    sleep 1
    e2e_shot_still function-menu
    # The window and every popup on it, in one picture.
    read -r x0 y0 x1 y1 <<<"$( (echo "$WX $WY $WW $WH"; popups) |
      awk 'NR==1{a=$1;b=$2;c=$1+$3;d=$2+$4} {if($1<a)a=$1; if($2<b)b=$2; if($1+$3>c)c=$1+$3; if($2+$4>d)d=$2+$4} END{print a,b,c,d}')"
    crop function-menu "$x0" "$y0" $((x1 - x0)) $((y1 - y0))
    xdotool key Escape key Escape
  else
    e2e_log "no function menu to show"
  fi
  # The profile selector open, then profile 2's programs on the "Profiles" page.
  if (prof_open_selector); then
    read -r LX LY LW LH <<<"$(popups | head -n 1)"
    e2e_shot_still profiles-selector
    crop profiles-selector $((WX + 300)) $((WY + 25)) 330 $((LY + LH - WY - 21))
    e2e_config_click "$PROF_SELECTOR_X" "$PROF_SELECTOR_Y"
    sleep 1
    if (prof_select 2); then
      prof_show_page profiles-programs
      crop profiles-programs $((WX + 203)) $((WY + 253)) 449 204
    else
      e2e_log "profile 2 could not be selected"
    fi
  else
    e2e_log "no profile selector to show"
  fi
  e2e_tool post-to TKovraMouseSetting 7036 >/dev/null
  e2e_tool wait-gone TKovraMouseSetting 10000 >/dev/null

  # The tray icon's menu, then the about box from it.
  e2e_until 20 xdotool search --name 'Wine System Tray' >/dev/null 2>&1 || e2e_fail "no system tray window"
  tray=$(xdotool search --name 'Wine System Tray' | head -1)
  eval "$(xdotool getwindowgeometry --shell "$tray")"
  tx=$X ty=$Y
  xdotool mousemove $((tx + 8)) $((ty + 8)) click 3
  menu=$(e2e_tool menu 10000 | sed -n 's/^rect //p')
  if [ -n "$menu" ]; then
    read -r mx my mw mh <<<"$menu"
    e2e_shot_still tray-menu
    # The icon and its menu, twice the size: they are small.
    crop tray-menu "$tx" "$ty" $((mx + mw - tx)) $((my + mh - ty)) 200%
  else
    e2e_log "the tool did not find the tray menu: no picture of it"
  fi
  xdotool key Down Return
  # The monitor's window is the about box.
  about_shown() { [ "$(e2e_window TKovraMonitorMainForm visible)" = 1 ]; }
  if e2e_until 10 about_shown; then
    sleep 1
    e2e_shot_still about
    read -r ax ay aw ah <<<"$(e2e_window TKovraMonitorMainForm rect)"
    crop about "$ax" "$ay" "$aw" "$ah"
  else
    e2e_log "no about box"
  fi

  # The installer's first page, in the language Wine takes from the locale.
  if [ -n "$setup" ]; then
    locale=C.UTF-8
    [ "$lang" = zh ] && locale=zh_CN.UTF-8
    LANG=$locale LC_ALL=$locale "$E2E_WINE" "$setup" >"$E2E_WORK/setup.out" 2>&1 &
    E2E_PIDS+=($!)
    setup_window() { xdotool search --onlyvisible --name '^Kovra Advanced Mouse Driver' 2>/dev/null | head -n 1; }
    if e2e_until 30 setup_window >/dev/null; then
      eval "$(xdotool getwindowgeometry --shell "$(setup_window)")"
      sleep 1
      e2e_shot_still installer
      crop installer "$X" "$Y" "$WIDTH" "$HEIGHT"
    else
      e2e_log "the installer showed no window"
    fi
  fi
  e2e_pass
fi

# ---- both languages -----------------------------------------------------------------------------
build=$(cd "${1:-build/win64}" 2>/dev/null && pwd || echo "$root/${1:-build/win64}")
bash scripts/deps.sh
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset win64 -B "$build" >/dev/null
fi
cmake --build "$build" -j "${KOVRA_JOBS:-$(nproc)}" --target KovraConfigEx KovraMonitorEx kxHook kovra_kx_local \
  kovra_config_ini kovra_cursors kovra_dbtest_swf kxprobe kxprofiletool
mkdir -p "$images"
source scripts/wine-env.sh
trap kovra_wine_down EXIT
kovra_wine_up "$build/guide-wine"
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
status=0
# The installer's page too, when there is one (scripts/package.sh makes it).
setup="${KOVRA_SHOTS_SETUP:-$(ls "$root"/build/package/KovraSetup-*-x64.exe 2>/dev/null | head -n 1 || true)}"
bash "$0" --shoot en 0 "$build/bin" "$build/guide-shots/en" "$setup" || status=1
bash "$0" --shoot zh 1 "$build/bin" "$build/guide-shots/zh" "$setup" || status=1
ls -l "$images"
exit $status
