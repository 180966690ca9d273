# 32-bit Windows build: the shipped target. This kernel runs no 32-bit code: its tests run under
# the 32-bit Wine emulated by qemu-i386 that scripts/wine32-env.sh prepares (KOVRA_WINE).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KOVRA_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
