# The Unicode category data the runtime carries in its resource archive, at the archive path
# zovra/unicode/derivedGeneralCategoryStripped.txt. It is generated in the build, from Debian's
# unicode-data package, into the build tree's resources folder: SHEETRELAY_GENERATED_RESOURCES is
# packed like the source tree's resources/, and the target unicode_data makes it.
set(SHEETRELAY_GENERATED_RESOURCES ${CMAKE_BINARY_DIR}/resources)
set(SHEETRELAY_UNICODE_SOURCE /usr/share/unicode/extracted/DerivedGeneralCategory.txt)
set(SHEETRELAY_UNICODE_DATA ${SHEETRELAY_GENERATED_RESOURCES}/zovra/unicode/derivedGeneralCategoryStripped.txt)
if(NOT EXISTS ${SHEETRELAY_UNICODE_SOURCE})
  message(FATAL_ERROR "${SHEETRELAY_UNICODE_SOURCE} is missing: install Debian's unicode-data package")
endif()
add_custom_command(OUTPUT ${SHEETRELAY_UNICODE_DATA}
  COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/unicode-categories.py ${SHEETRELAY_UNICODE_SOURCE}
          ${SHEETRELAY_UNICODE_DATA}
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/unicode-categories.py ${SHEETRELAY_UNICODE_SOURCE}
  COMMENT "Generating the Unicode category data from unicode-data")
add_custom_target(unicode_data ALL DEPENDS ${SHEETRELAY_UNICODE_DATA})
