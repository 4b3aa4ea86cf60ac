# The program's own pictures (":scanner.png", the main window's buttons, the About box's logo
# ":zovra.jpg"), made in the build tree when the build is configured: Debian's tango-icon-theme
# where it has the picture, else drawn by scripts/program-pictures.py; the logo is always drawn and
# encoded with Debian's cjpeg. Nothing of them is kept in the source tree. Programs that show the
# main window pack them: sheetrelay_append_resources(target ${SHEETRELAY_PROGRAM_PICTURES}).
# SHEETRELAY_PICTURE_DRAWINGS holds the logo's drawing before encoding (zovra.ppm), for the tests.
set(SHEETRELAY_PROGRAM_PICTURES ${CMAKE_BINARY_DIR}/pictures)
set(SHEETRELAY_PICTURE_DRAWINGS ${CMAKE_BINARY_DIR}/picture-drawings)
set(SHEETRELAY_ICON_THEME /usr/share/icons/Tango)
if(NOT EXISTS ${SHEETRELAY_ICON_THEME})
  message(WARNING "${SHEETRELAY_ICON_THEME} is missing (install Debian's tango-icon-theme): the program's pictures are drawn")
  set(SHEETRELAY_ICON_THEME "")
endif()
execute_process(
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/program-pictures.py ${SHEETRELAY_PROGRAM_PICTURES}
          ${SHEETRELAY_PICTURE_DRAWINGS} ${SHEETRELAY_ICON_THEME}
  RESULT_VARIABLE pictures_result)
if(NOT pictures_result EQUAL 0)
  message(FATAL_ERROR "scripts/program-pictures.py failed: ${pictures_result}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scripts/program-pictures.py
                                                                ${CMAKE_SOURCE_DIR}/scripts/program_logo.py)
