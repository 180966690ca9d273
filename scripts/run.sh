#!/usr/bin/env bash
# Builds everything for Windows and runs the programs under wine64.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$(nproc)"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)"
echo "Built (64-bit, runs here under wine64):"
ls -l build/win64/bin
echo "Built (32-bit, the shipped target):"
ls -l build/win32/bin
