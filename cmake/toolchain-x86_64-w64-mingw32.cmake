# 64-bit Windows with mingw-w64. This is the tested target: CMAKE_CROSSCOMPILING_EMULATOR makes
# ctest (and gtest test discovery) run every .exe under Wine.
set(SHEETRELAY_TRIPLET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
