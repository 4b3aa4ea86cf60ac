# ctest's discovery of a GoogleTest program's cases (tests/CMakeLists.txt makes gtest_discover_tests
# include this file in place of CMake's own script): CMake's, less its rule that any
# "[  SKIPPED ]" in a case's output makes the case skipped, which ctest applies even after the
# program failed. A case is skipped on the launcher's word alone (the SKIP_REGULAR_EXPRESSION of
# SHEETRELAY_GTEST_CASE_PROPERTIES).
include(GoogleTestAddTests)

# CMake keeps the command this one replaces as _gtest_discover_tests_impl.
function(gtest_discover_tests_impl)
  _gtest_discover_tests_impl(${ARGV})
  cmake_parse_arguments(discovery "" "CTEST_FILE;TEST_EXECUTABLE" "" ${ARGV})
  file(READ "${discovery_CTEST_FILE}" script)
  string(REPLACE [=[SKIP_REGULAR_EXPRESSION [==[\[  SKIPPED \]]==]]=] "" script "${script}")
  if(script MATCHES "\\[  SKIPPED")
    message(FATAL_ERROR "${discovery_TEST_EXECUTABLE}: CMake's discovery gave its cases a skip rule this file "
                        "does not know; a case that printed a skip and then failed could be taken for skipped")
  endif()
  file(WRITE "${discovery_CTEST_FILE}" "${script}")
endfunction()
