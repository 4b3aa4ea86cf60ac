# 32-bit Windows with mingw-w64. Built and linked only: 32-bit programs cannot run on the build
# machines, so there is no emulator and no test run for this target.
set(SHEETRELAY_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
