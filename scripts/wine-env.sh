# Sourced, not run: one private Xvfb display and one private Wine prefix for a whole run,
# with the wine server kept alive so each program start is cheap.
#   kovra_wine_up DIR    creates DIR/prefix, starts Xvfb and the wine server; exports DISPLAY, WINEPREFIX
#   kovra_wine_fonts     installs the fonts and font substitutes into WINEPREFIX
#   kovra_wine_down      stops what kovra_wine_up started (by process id)

kovra_wine_up() {
  local dir="$1"
  mkdir -p "$dir"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEPREFIX="$dir/prefix"
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"

  # Two runs may start at once (test.sh runs the 32-bit step beside the 64-bit one): the first
  # free display is taken under a lock until its server is up.
  local n lock
  exec {lock}>/tmp/kovra-xvfb.lock
  flock "$lock"
  for n in $(seq 91 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  # -noreset: the server would otherwise reset its key map whenever its last client leaves.
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$dir/xvfb.log" 2>&1 &
  KOVRA_XVFB_PID=$!
  export DISPLAY=":$n"
  local i
  for i in $(seq 1 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.1
  done
  flock -u "$lock"
  exec {lock}>&-

  kovra_xkb_f13_f15 "$dir"

  # The server first, persistent, so it stays up between program starts.
  /usr/lib/wine/wineserver -f -p >"$dir/wineserver.log" 2>&1 &
  KOVRA_WINESERVER_PID=$!
  "${KOVRA_WINE:-/usr/lib/wine/wine64}" wineboot -i >"$dir/wineboot.log" 2>&1 || true
  kovra_wine_fonts
  echo "wine: prefix $WINEPREFIX on display $DISPLAY"
}

# The mouse's extra button sends F13 and F15, which the default key map of Xvfb lacks (its
# keys 191..193 carry launcher symbols): give those keys F13..F15 so X input can reach Wine as
# virtual keys 124..126. Done before Wine starts, so every Wine process reads it at start-up.
kovra_xkb_f13_f15() {
  local map="$1/keymap.xkb"
  command -v xkbcomp >/dev/null || return 0
  xkbcomp -w 0 -xkb "$DISPLAY" "$map" 2>/dev/null || return 0
  sed -i -E 's/key <FK1([345])> *\{[^}]*\}/key <FK1\1> { [ F1\1 ] }/' "$map"
  xkbcomp -w 0 "$map" "$DISPLAY" 2>/dev/null || true
}

# Fonts for the prefix in WINEPREFIX: Tahoma and friends from Debian's fonts-wine, and a CJK
# font, so every language renders.
kovra_wine_fonts() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  cp /usr/share/wine/fonts/*.ttf "$fonts/" 2>/dev/null || true
  cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$fonts/" 2>/dev/null || true
  # The font names the skin and the menus ask for, mapped to the faces copied above. The CJK
  # names go through the command line (UTF-8), which Wine turns into the right UTF-16 names.
  local subst='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' name
  for name in "黑体" "楷体_GB2312" "宋体" "SimHei" "SimSun" "KaiTi_GB2312" "Microsoft YaHei"; do
    "${KOVRA_WINE:-/usr/lib/wine/wine64}" reg add "$subst" /v "$name" /t REG_SZ /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1 || true
  done
  [ -e "$fonts/tahoma.ttf" ] ||
    "${KOVRA_WINE:-/usr/lib/wine/wine64}" reg add "$subst" /v "Tahoma" /t REG_SZ /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1 || true
}

kovra_wine_down() {
  if [ -n "${KOVRA_WINESERVER_PID:-}" ]; then
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    kill "$KOVRA_WINESERVER_PID" 2>/dev/null || true
    wait "$KOVRA_WINESERVER_PID" 2>/dev/null || true
    KOVRA_WINESERVER_PID=""
  fi
  if [ -n "${KOVRA_XVFB_PID:-}" ]; then
    kill "$KOVRA_XVFB_PID" 2>/dev/null || true
    wait "$KOVRA_XVFB_PID" 2>/dev/null || true
    KOVRA_XVFB_PID=""
  fi
}
