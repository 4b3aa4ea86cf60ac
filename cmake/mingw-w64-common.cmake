# Shared part of the mingw-w64 toolchain files: the caller sets SHEETRELAY_TRIPLET and
# CMAKE_SYSTEM_PROCESSOR first. The -posix compilers are named on purpose: the plain ones use the
# win32 thread model, which has no std::thread or std::mutex.
#
# Libraries are looked up only in the target's own sysroot (/usr/<triplet>, which holds Debian's
# mingw zlib) and in the cross-built dependency prefix; programs are still taken from the host.
# The prefix comes from the cache variable SHEETRELAY_DEPS_PREFIX (or the environment variable of
# the same name), set by scripts/deps.sh.

set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER   ${SHEETRELAY_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SHEETRELAY_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${SHEETRELAY_TRIPLET}-windres)

if(NOT SHEETRELAY_DEPS_PREFIX AND DEFINED ENV{SHEETRELAY_DEPS_PREFIX})
  set(SHEETRELAY_DEPS_PREFIX "$ENV{SHEETRELAY_DEPS_PREFIX}")
endif()
set(SHEETRELAY_DEPS_PREFIX "${SHEETRELAY_DEPS_PREFIX}" CACHE PATH
    "Prefix holding the cross-built third-party libraries for ${SHEETRELAY_TRIPLET}")
# try_compile projects re-read this file; hand the prefix down to them too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SHEETRELAY_DEPS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${SHEETRELAY_TRIPLET})
if(SHEETRELAY_DEPS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH "${SHEETRELAY_DEPS_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
