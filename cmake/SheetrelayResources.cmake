# The resource archive appended to programs: resources/, the resources generated in the build
# (SHEETRELAY_GENERATED_RESOURCES: the Unicode data) and any further folders given, merged into one
# tree, packed by scripts/zar.py right after the program is linked. Python runs on the
# build machine; no Wine is involved. The program is linked again whenever a packed file changes,
# so the archive it carries is always the current one.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(sheetrelay_append_resources target)
  set(folders ${CMAKE_SOURCE_DIR}/resources ${SHEETRELAY_GENERATED_RESOURCES} ${ARGN})
  set(files)
  foreach(folder IN LISTS folders)
    file(GLOB_RECURSE packed CONFIGURE_DEPENDS ${folder}/*)
    list(APPEND files ${packed})
  endforeach()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${files} ${SHEETRELAY_UNICODE_DATA}
                                                             ${CMAKE_SOURCE_DIR}/scripts/zar.py)
  add_dependencies(${target} unicode_data)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/zar.py append $<TARGET_FILE:${target}> ${folders}
    COMMENT "Appending the resource archive to ${target}"
    VERBATIM)
endfunction()
