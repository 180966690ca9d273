#!/usr/bin/env bash
# Checks what scripts/package.sh made, the installers' work under wine64 included:
#
#   bash packaging/check-installer.sh PKGDIR BINDIR WORKDIR [ARCH]
#
# PKGDIR holds the installers and the staged folders (scripts/package.sh's output), BINDIR the
# test build's programs (the probe and the profile tool of tests/e2e) of ARCH, the installer
# that is run: x64 (the default) under wine64, or x86 with the 32-bit test build under the
# emulated 32-bit Wine (scripts/wine32-env.sh). Needs the display and a fresh prefix of
# scripts/wine-env.sh (kovra_wine_up). Without wine it still checks the files: both installers,
# the machine of every binary in them, version resources, manifests (with ARCH, of that
# installer only).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
pkg=$(cd "$1" && pwd)
bindir="$2"
work="$3"
run_arch="${4:-x64}"
case "$run_arch" in x64 | x86) ;; *) echo "[installer] FAIL: unknown architecture '$run_arch'"; exit 2 ;; esac
mkdir -p "$work"
work=$(cd "$work" && pwd)

say() { echo "[installer] $*"; }
die() { say "FAIL: $*"; exit 1; }

# Without ARCH both installers' files are checked; with it, that installer's alone.
file_archs=(x64 x86)
[ -z "${4:-}" ] || file_archs=("$run_arch")
version=""
for f in "$pkg"/KovraSetup-*-"${file_archs[0]}".exe; do
  [ -f "$f" ] && version=$(basename "$f" | sed -E "s/^KovraSetup-(.*)-${file_archs[0]}\.exe\$/\1/")
done
[ -n "$version" ] || die "no ${file_archs[0]} installer in $pkg"

# ---- the files: the installers, and what each carries ------------------------------------------
for arch in "${file_archs[@]}"; do
  setup="$pkg/KovraSetup-$version-$arch.exe"
  stage="$pkg/stage-$arch/Kovra"
  [ -f "$setup" ] || die "no installer $setup"
  zip="$pkg/Kovra-$version-$arch-portable.zip"
  [ -f "$zip" ] || die "no portable zip for $arch"
  # The portable archive: the same folder, under its own name.
  rm -rf "$work/zip-$arch"
  7z x -y -o"$work/zip-$arch" "$zip" >"$work/zip-$arch.log" 2>&1 || die "7z cannot open $zip"
  diff -r "$stage" "$work/zip-$arch/Kovra" >"$work/zipdiff-$arch.txt" ||
    die "the $arch portable zip does not hold the staged folder: $(head -5 "$work/zipdiff-$arch.txt")"
  # What the installer carries is the staged folder, byte for byte; every program in it (the
  # installer's own plug-ins too) is of the installer's architecture.
  rm -rf "$work/extract-$arch"
  7z x -y -o"$work/extract-$arch" "$setup" >"$work/extract-$arch.log" 2>&1 || die "7z cannot open $setup"
  diff -r -x '$PLUGINSDIR' -x '[NSIS].nsi' -x 'uninstall.exe' "$stage" "$work/extract-$arch" >"$work/diff-$arch.txt" ||
    die "the $arch installer does not carry the staged folder as it is: $(head -5 "$work/diff-$arch.txt")"
  # The data files the programs read from their folder: each pointer style's cursor and picture,
  # and the double-click test movie. Each is in the folder and on the uninstaller's list.
  data_files=()
  for src in "$here"/../data/cursors/pointers/*.txt; do
    n=$(basename "$src" .txt)
    data_files+=("images/cursors/$n.cur" "images/cursors/png/$n.png")
  done
  # The movie is required when the build beside the packages made one.
  [ -f "$bindir/images/DBTest.swf" ] && data_files+=(images/DBTest.swf)
  for f in "${data_files[@]}"; do
    [ -s "$stage/$f" ] || die "the $arch folder lacks $f"
    grep -qxF "Delete \"\$INSTDIR\\${f//\//\\}\"" "$pkg/stage-$arch/files.nsh" || die "the $arch uninstaller does not remove $f"
  done
  mapfile -t ours < <(find "$stage" -type f \( -iname '*.exe' -o -iname '*.dll' \) | sort)
  python3 "$here/check_binaries.py" --arch "$arch" --version "$version" "$setup" "${ours[@]}" ||
    die "a $arch binary lacks what it must carry"
  mapfile -t all < <(find "$work/extract-$arch" -type f \( -iname '*.exe' -o -iname '*.dll' \) | sort)
  python3 - "$arch" "${all[@]}" <<'EOF' || die "the $arch installer carries a binary of another architecture"
import struct, sys
want = {"x64": 0x8664, "x86": 0x14C}[sys.argv[1]]
bad = []
for path in sys.argv[2:]:
    with open(path, "rb") as f:
        d = f.read(4096)
    pe = struct.unpack_from("<I", d, 0x3C)[0]
    if struct.unpack_from("<H", d, pe + 4)[0] != want:
        bad.append(path)
for p in bad:
    print("  other architecture: " + p)
sys.exit(1 if bad else 0)
EOF
  say "$arch: installer, portable zip and ${#all[@]} binaries checked"
done

if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  say "no display or prefix: the installers were not run"
  exit 0
fi

# ---- under Wine: the installer of one architecture ------------------------------------------------
# The shared scenario library: probe, profile tool, clean-up of what it started. The installed
# monitor is not our child: at the end it is asked to close through its window.
source "$here/../tests/e2e/lib.sh" "$bindir" "$work/wine"
e2e_require_env
E2E_NAME="installer $run_arch"
# No menu entries or file associations on the host for what Wine installs.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
e2e_adopt_monitor
setup="$pkg/KovraSetup-$version-$run_arch.exe"
stage="$pkg/stage-$run_arch/Kovra"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
profile_key='HKCU\Software\KovraAdvMouseDriverNL'

users="$WINEPREFIX/drive_c/users"
user=$(ls "$users" | grep -vx Public | head -1)
inst="$users/$user/AppData/Local/Programs/Kovra"
shortcut="$users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Kovra Mouse.lnk"

reg() { "$E2E_WINE" reg "$@" 2>/dev/null | tr -d '\r'; }
windows() { e2e_tool count "$1" | sed -n 's/^count //p'; }

# The monitors running now in this prefix, as Linux process ids (Wine's processes carry their
# Windows command line, and the prefix in their environment: other Wine sessions on the machine
# may run monitors of their own).
monitor_pids() {
  local p
  for p in /proc/[0-9]*; do
    { tr '\0' ' ' <"$p/cmdline"; } 2>/dev/null | grep -q 'KovraMonitorEx\.exe' || continue
    { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "${p#/proc/}"
  done
  return 0
}

install_silently() {
  "$E2E_WINE" "$setup" /S >"$work/setup.out" 2>&1 || e2e_fail "the installer failed ($?)"
  e2e_tool wait-window TKovraMonitorMainForm 30000 >/dev/null || e2e_fail "the installer did not start the monitor"
}

uninstall_silently() {
  # The uninstaller runs from a copy in the temporary folder, so that it can remove itself: the
  # first process ends at once, the work goes on.
  "$E2E_WINE" "$inst/uninstall.exe" /S "$@" >"$work/uninstall.out" 2>&1 || e2e_fail "the uninstaller failed ($?)"
  e2e_until 60 test ! -e "$inst" || e2e_fail "the programs' folder is still there after uninstalling"
  e2e_until 30 uninstalled || e2e_fail "the uninstaller left its entries"
}
uninstalled() { ! reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\KovraMouse' >/dev/null; }

export_profile() {
  rm -f "$work/$1.reg"
  "$E2E_WINE" reg export "$profile_key" "$(e2e_winpath "$work/$1.reg")" /y >/dev/null 2>&1 ||
    e2e_fail "no stored profile to export"
}

# The shell link's target: the local path of its link information.
shortcut_target() {
  python3 - "$shortcut" <<'EOF'
import struct, sys
d = open(sys.argv[1], "rb").read()
flags = struct.unpack_from("<I", d, 0x14)[0]
o = 0x4C
if flags & 1:  # an item ID list comes first
    o += 2 + struct.unpack_from("<H", d, o)[0]
if not flags & 2:
    sys.exit("no link information")
base = struct.unpack_from("<I", d, o + 16)[0]
end = d.index(b"\0", o + base)
print(d[o + base:end].decode("mbcs" if sys.platform == "win32" else "latin-1"))
EOF
}

# ---- a silent install into a fresh prefix
[ ! -e "$inst" ] || e2e_fail "the prefix is not fresh: $inst exists"
install_silently
diff -r -x uninstall.exe "$stage" "$inst" >"$work/installed.diff" || e2e_fail "installed files differ: $(head -5 "$work/installed.diff")"
[ -f "$inst/uninstall.exe" ] || e2e_fail "no uninstaller"
for f in "${data_files[@]}"; do
  [ -s "$inst/$f" ] || e2e_fail "not installed: $f"
done
# Wine's reg tool now and then answers nothing while the prefix is busy: ask again for a while.
logon_entry() { reg query "$run_key" /v KovraMonitorEx | grep -qiF 'AppData\Local\Programs\Kovra\KovraMonitorEx.exe'; }
e2e_until 15 logon_entry || e2e_fail "no logon entry: $(reg query "$run_key" /v KovraMonitorEx)"
[ -f "$shortcut" ] || e2e_fail "no Start menu shortcut"
target=$(shortcut_target) || e2e_fail "unreadable shortcut"
[[ "${target,,}" == *'\appdata\local\programs\kovra\kovraconfigex.exe' ]] || e2e_fail "the shortcut points to $target"
[ "$(windows TKovraMonitorMainForm)" = 1 ] || e2e_fail "not one monitor window"
[ "$(monitor_pids | wc -l)" = 1 ] || e2e_fail "not one monitor process: $(monitor_pids | tr '\n' ' ')"
# The configurator, as the shortcut starts it.
target_unix=$("$E2E_WINE" winepath -u "$target" 2>/dev/null | tr -d '\r')
[ -f "$target_unix" ] || e2e_fail "the shortcut's target $target is not a file"
"$E2E_WINE" "$target_unix" >"$work/config.out" 2>&1 &
E2E_PIDS+=($!)
e2e_tool wait-window TKovraMouseSetting 30000 >/dev/null || e2e_fail "the configurator from the shortcut did not show its window"
[ "$(e2e_window TKovraMouseSetting visible)" = 1 ] || e2e_fail "the configurator's window is not visible"
e2e_shot installed-configurator
e2e_tool post-to TKovraMouseSetting 7036 >/dev/null
e2e_tool wait-gone TKovraMouseSetting 10000 >/dev/null || e2e_fail "the configurator did not close"
say "silent install: files (${#data_files[@]} data files among them), logon entry, shortcut, one monitor, the configurator from the shortcut"

# ---- over an installed copy, with a stored profile: Shift on the back button
e2e_tool button 4 single 160 0 >/dev/null || e2e_fail "profile not written"
e2e_reload
export_profile before
hash_before=$(e2e_tool hash)
old_pids=$(monitor_pids)
install_silently
for p in $old_pids; do
  e2e_gone "$p" || e2e_fail "the monitor that ran before the upgrade still runs"
done
[ "$(windows TKovraMonitorMainForm)" = 1 ] || e2e_fail "not one monitor window after the upgrade"
[ "$(monitor_pids | wc -l)" = 1 ] || e2e_fail "not one monitor process after the upgrade"
export_profile after-upgrade
cmp -s "$work/before.reg" "$work/after-upgrade.reg" || e2e_fail "the upgrade changed the stored profile"
[ "$(e2e_tool hash)" = "$hash_before" ] || e2e_fail "the upgrade changed a stored value"
say "upgrade: the old monitor ended, one runs, the profile is unchanged"

# ---- a silent uninstall while the monitor holds Shift for the held back button
e2e_start_probe
e2e_mark
xdotool mousedown 8
e2e_expect 10 'LLK DOWN vk=160 ext=0 inj=1'
uninstall_silently
e2e_expect 10 'LLK UP vk=160 ext=0 inj=1'
xdotool mouseup 8
e2e_sync
e2e_tool wait-free KOVRAMOUSEMONITORCLASS 10000 >/dev/null || e2e_fail "the monitor still runs after uninstalling"
[ "$(windows TKovraMonitorMainForm)" = 0 ] || e2e_fail "a monitor window is left"
e2e_expect_nothing_held "after uninstalling"
! reg query "$run_key" /v KovraMonitorEx >/dev/null || e2e_fail "the logon entry is left"
[ ! -e "$shortcut" ] || e2e_fail "the shortcut is left"
export_profile after-uninstall
cmp -s "$work/before.reg" "$work/after-uninstall.reg" || e2e_fail "uninstalling changed the stored profile"
say "uninstall: the monitor let go of Shift and ended, files, entry and shortcut gone, profile kept"

# ---- with the removal option the profile goes too
install_silently
uninstall_silently /REMOVEPROFILE
! reg query "$profile_key" >/dev/null || e2e_fail "/REMOVEPROFILE kept the stored profile"
say "uninstall /REMOVEPROFILE: the profile is gone"
e2e_pass
