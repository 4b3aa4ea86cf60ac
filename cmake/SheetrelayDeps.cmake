# Third-party libraries as imported targets. Link these, never raw library names:
#
#   deps::sqlite3  SQLite (amalgamation, SQLITE_THREADSAFE=1)      <sqlite3.h>
#   deps::png      libpng 1.6 (brings deps::zlib along)            <png.h>
#   deps::jpeg     libjpeg-turbo, libjpeg API (include <stdio.h> first) <jpeglib.h>
#   deps::ffi      libffi                                          <ffi.h>
#   deps::zlib     zlib from Debian's libz-mingw-w64-dev           <zlib.h>
#   GTest::gtest, GTest::gtest_main  (find_package(GTest CONFIG) in the top level)
#
# All are static libraries, so a program needs only the system's DLLs. They are found through
# CMAKE_FIND_ROOT_PATH (the toolchain file): /usr/<triplet> and the prefix that scripts/deps.sh
# builds. Only the exact static archive names are accepted: zlib also installs libz.dll.a, an
# import library that would make every program depend on zlib1.dll.

function(sheetrelay_import_library target header archive)
  string(MAKE_C_IDENTIFIER "${target}" id)
  find_path(SHEETRELAY_${id}_INCLUDE_DIR ${header})
  find_library(SHEETRELAY_${id}_LIBRARY NAMES ${archive})
  if(NOT SHEETRELAY_${id}_INCLUDE_DIR OR NOT SHEETRELAY_${id}_LIBRARY)
    message(FATAL_ERROR "${target}: ${header} or ${archive} not found under "
      "${CMAKE_FIND_ROOT_PATH}. Build with ./test or ./run, which build the third-party "
      "libraries and pass -DSHEETRELAY_DEPS_PREFIX=<prefix>.")
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION "${SHEETRELAY_${id}_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${SHEETRELAY_${id}_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()

sheetrelay_import_library(deps::zlib    zlib.h    libz.a)
sheetrelay_import_library(deps::sqlite3 sqlite3.h libsqlite3.a)
sheetrelay_import_library(deps::png     png.h     libpng16.a deps::zlib)
sheetrelay_import_library(deps::jpeg    jpeglib.h libjpeg.a)
sheetrelay_import_library(deps::ffi     ffi.h     libffi.a)
