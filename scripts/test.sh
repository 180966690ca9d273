#!/usr/bin/env bash
# Runs every test of every configuration, from a fresh clone on Debian 12:
#   native unit tests (ASan + UBSan), the benchmarks' build, the 32-bit Windows build,
#   and the 64-bit Windows build with its tests under wine64 on a private Xvfb display.
#   Then the installers and portable archives made from those two builds, checked under wine64.
#   Last the 32-bit build, the shipped one, under 32-bit Wine emulated by qemu-i386
#   (scripts/wine32-env.sh): its Windows tests, the key scenarios and the x86 installer. When that
#   step cannot run or fails, the command still ends, and fails, after the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/deps.sh
jobs=$(nproc)
# Each step says when it starts, in seconds since the command started.
stage() { echo "== [${SECONDS} s] $*"; }

# The emulated 32-bit Wine is fetched and unpacked while the builds run: mostly waiting on the
# network and the disk. Its outcome is read before the 32-bit step.
mkdir -p build
(
  source scripts/wine32-env.sh
  kovra_wine32_prepare "$root/build/wine32"
) >build/wine32-prepare.log 2>&1 &
wine32_prepare_pid=$!

stage "native: build and unit tests (sanitizers on)"
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs"
ctest --preset linux -j "$jobs"

stage "native: fuzzers of the readers of outside data, a bounded run each from the seeds"
bash scripts/fuzz.sh 4000 --fresh

stage "native: benchmarks build"
cmake --preset linux-bench >/dev/null
cmake --build --preset linux-bench -j "$jobs"

stage "windows 32-bit: build, with its tests (run last, under emulation)"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"

stage "windows 64-bit: build and tests under wine64"
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$jobs"

source scripts/wine-env.sh
trap kovra_wine_down EXIT
kovra_wine_up "$root/build/win64/wine"
ctest --preset win64

stage "windows: installers and portable archives of the two builds above, run under wine64 in a fresh prefix"
KOVRA_PKG_BUILD_X64="$root/build/win64" KOVRA_PKG_BUILD_X86="$root/build/win32" KOVRA_PKG_OUT="$root/build/win64/package" \
  bash scripts/package.sh
kovra_wine_down
kovra_wine_up "$root/build/win64/package-wine"
bash packaging/check-installer.sh build/win64/package build/win64/bin build/win64/package-check
kovra_wine_down

# The 32-bit build under emulation. In a subshell, so that a failure here is reported at the
# end instead of stopping the command; the emulated Wine is prepared once in build/wine32/.
stage "windows 32-bit: tests, key scenarios and the x86 installer under 32-bit Wine emulated by qemu-i386"
win32_start=$SECONDS
set +e
wait "$wine32_prepare_pid"
wine32_prepared=$?
cat build/wine32-prepare.log
(
  set -uo pipefail
  [ "$wine32_prepared" -eq 0 ] || exit 1
  source scripts/wine32-env.sh
  kovra_wine32_prepare "$root/build/wine32" || exit 1
  trap kovra_wine_down EXIT
  kovra_wine_up "$root/build/win32/wine"
  kovra_wine32_check || exit 1
  failed=0
  ctest --preset win32 || failed=1
  # The installer in the same prefix: nothing above installs, and the stored profile the
  # scenarios left is cleared first.
  "$KOVRA_WINE" "$root/build/win32/bin/kxprofiletool.exe" clear >/dev/null 2>&1
  bash packaging/check-installer.sh build/win64/package build/win32/bin build/win32/package-check x86 || failed=1
  exit "$failed"
)
win32_rc=$?
set -e
echo "== windows 32-bit under emulation: $((SECONDS - win32_start)) s"
if [ "$win32_rc" -ne 0 ]; then
  echo "== FAILED: windows 32-bit under emulation (see above); every other step passed"
  exit 1
fi
