#!/usr/bin/env bash
# Builds what ships: for each architecture (x64, x86; both by default) the programs' folder
# without debug information, a per-user installer and a portable zip of the same folder.
#
#   bash scripts/package.sh [x64] [x86]
#
# Each architecture is built by its release preset (win64-release, win32-release) in
# build/<preset>/, unless KOVRA_PKG_BUILD_X64 / KOVRA_PKG_BUILD_X86 name another build folder
# of the same architecture (configured already, e.g. build/win64: its test programs are left
# out). The debug information of each shipped binary is kept beside that build, in
# debug/<file>.debug, linked from the shipped file. Output, in KOVRA_PKG_OUT (default
# build/package): KovraSetup-<version>-<arch>.exe, Kovra-<version>-<arch>-portable.zip and the
# staged folder stage-<arch>/Kovra/.
# KOVRA_PKG_NO_BUILD=1 packages the build folders as they are, without building them first.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/deps.sh

archs=("$@")
((${#archs[@]})) || archs=(x64 x86)
out="${KOVRA_PKG_OUT:-$root/build/package}"
mkdir -p "$out"
out=$(cd "$out" && pwd)

# What the installers carry: the programs, the hook library, the translator's tool, the driver helper when there is
# one, and every data file and data folder the build puts beside them.
programs=(KovraMonitorEx.exe KovraConfigEx.exe kxHook.dll kxdriver.exe kxtranslate.exe)
data_dirs=(images DRIVERX86 DRIVERX64 XP64)

for arch in "${archs[@]}"; do
  case "$arch" in
    x64) preset=win64-release triple=x86_64-w64-mingw32 build="${KOVRA_PKG_BUILD_X64:-}" ;;
    x86) preset=win32-release triple=i686-w64-mingw32 build="${KOVRA_PKG_BUILD_X86:-}" ;;
    *) echo "package: unknown architecture '$arch' (x64 or x86)" >&2; exit 2 ;;
  esac
  if [ -z "$build" ]; then
    build="$root/build/$preset"
    cmake --preset "$preset" >/dev/null
  fi
  [ -f "$build/CMakeCache.txt" ] || { echo "package: $build is not a configured build folder" >&2; exit 2; }
  # KOVRA_PKG_NO_BUILD=1 takes the build folder as it is.
  [ "${KOVRA_PKG_NO_BUILD:-0}" = 1 ] || cmake --build "$build" -j "${KOVRA_JOBS:-$(nproc)}"

  version=$(cat "$build/kovra-version.txt")
  bin="$build/bin"
  stage="$out/stage-$arch/Kovra"
  rm -rf "$out/stage-$arch"
  mkdir -p "$stage" "$build/debug"

  for f in "${programs[@]}"; do
    [ -f "$bin/$f" ] || continue
    # The debug information stays with the build; the shipped file names it, so a debugger
    # given the debug folder finds it.
    "$triple-objcopy" --only-keep-debug "$bin/$f" "$build/debug/$f.debug"
    "$triple-objcopy" --strip-all --add-gnu-debuglink="$build/debug/$f.debug" "$bin/$f" "$stage/$f"
  done
  for f in "$bin"/*; do
    name=$(basename "$f")
    case "$name" in
      *.exe | *.dll | *.debug | *.pdb) ;;
      *) [ -f "$f" ] && cp "$f" "$stage/" ;;
    esac
  done
  for d in "${data_dirs[@]}"; do
    [ -d "$bin/$d" ] && cp -r "$bin/$d" "$stage/"
  done
  for f in KovraMonitorEx.exe KovraConfigEx.exe kxHook.dll; do
    [ -f "$stage/$f" ] || { echo "package: $bin has no $f" >&2; exit 1; }
  done

  # The uninstaller removes what was installed and nothing else: the list comes from the
  # staged folder.
  list="$out/stage-$arch/files.nsh"
  : >"$list"
  (cd "$stage" && find . -type f | sort | sed -e 's|^\./||' -e 's|/|\\|g') |
    while read -r f; do echo "Delete \"\$INSTDIR\\$f\"" >>"$list"; done
  (cd "$stage" && find . -mindepth 1 -type d | sort -r | sed -e 's|^\./||' -e 's|/|\\|g') |
    while read -r d; do echo "RMDir \"\$INSTDIR\\$d\"" >>"$list"; done

  driver=0
  if [ -f "$stage/kxdriver.exe" ] && { [ -d "$stage/DRIVERX86" ] || [ -d "$stage/DRIVERX64" ]; }; then
    driver=1
  fi

  # The picture of the installer's first and last pages: the icon on the about box's dark
  # gradient, in the size and format the pages take.
  side="$out/stage-$arch/side.bmp"
  convert -size 164x314 gradient:'#343a42'-'#101215' \( "$build/kovra.ico[0]" -resize 112x112 \) \
    -gravity north -geometry +0+48 -composite -fill '#3DBB2B' -draw 'rectangle 50,180 114,183' \
    -type TrueColor BMP3:"$side"

  setup="$out/KovraSetup-$version-$arch.exe"
  makensis -V2 -INPUTCHARSET UTF8 \
    -DKOVRA_VERSION="$version" -DKOVRA_ARCH="$arch" -DKOVRA_STAGE="$stage" \
    -DKOVRA_FILES="$list" -DKOVRA_ICON="$build/kovra.ico" -DKOVRA_SIDE="$side" -DKOVRA_DRIVER="$driver" \
    -DKOVRA_OUTFILE="$setup" packaging/kovra.nsi

  zipfile="$out/Kovra-$version-$arch-portable.zip"
  rm -f "$zipfile"
  (cd "$out/stage-$arch" && cmake -E tar cf "$zipfile" --format=zip Kovra)

  for f in "${programs[@]}"; do
    # What the shipped programs should weigh at most; a measure, not a test.
    [ -f "$stage/$f" ] && [ "$(stat -c %s "$stage/$f")" -gt 2097152 ] && echo "package: WARNING: $arch $f is over 2 MB"
  done
  echo "package: $arch $version"
  echo "  installer  $setup ($(stat -c %s "$setup") bytes)"
  echo "  portable   $zipfile ($(stat -c %s "$zipfile") bytes)"
  echo "  folder     $stage ($(du -sb "$stage" | cut -f1) bytes):"
  (cd "$stage" && find . -type f -printf '    %-22P %s\n' | sort)
done
