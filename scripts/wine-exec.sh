#!/usr/bin/env bash
# Runs a Windows program under wine64; CTest uses it as the cross-compiling emulator.
# The environment (WINEPREFIX, DISPLAY) comes from scripts/wine-env.sh; without it a default
# prefix in the home folder is used so a developer can run one test by hand. For the 32-bit
# build, KOVRA_WINE (scripts/wine32-env.sh) names the loader that reaches the emulated 32-bit Wine.
export WINEPREFIX="${WINEPREFIX:-$HOME/.kovra-wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec "${KOVRA_WINE:-/usr/lib/wine/wine64}" "$@"
