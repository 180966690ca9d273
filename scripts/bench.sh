#!/usr/bin/env bash
# Builds the benchmarks optimised and runs each of them: the portable ones natively, then the
# GDI+ drawing ones under wine64 (with the fonts the programs get, since text is a large share).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/deps.sh
cmake --preset linux-bench >/dev/null
cmake --build --preset linux-bench -j "$(nproc)"
for b in build/linux-bench/bin/*; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done

cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$(nproc)" --target bench_gdiplus_paint
source scripts/wine-env.sh
trap kovra_wine_down EXIT
kovra_wine_up "$root/build/win64/bench-wine" >/dev/null
echo "== bench_gdiplus_paint (wine64)"
/usr/lib/wine/wine64 build/win64/bin/bench_gdiplus_paint.exe
