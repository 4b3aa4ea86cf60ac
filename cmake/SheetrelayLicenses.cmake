# The licence texts of the licences window, packed into the resource archive of the programs that
# show it (sheetrelay_append_resources(target ${SHEETRELAY_LICENSE_RESOURCES})). They are copied
# when the build is configured from the copyright files Debian ships with each component, into the
# build tree; for a component Debian does not ship, a short text of ours stands in. Nothing of them
# is kept in the source tree.
set(SHEETRELAY_LICENSE_RESOURCES ${CMAKE_BINARY_DIR}/licenses)

# archive name | Debian package whose copyright file it is | the component's name
set(SHEETRELAY_LICENSE_TEXTS
  "sqlite.LICENSE|libsqlite3-0|SQLite"
  "jpg.LICENSE|libjpeg62-turbo|libjpeg"
  "png.LICENSE|libpng16-16|libpng"
  "zlib.README|zlib1g|zlib"
  "tango.COPYING|tango-icon-theme|Tango Icons"
  "freetype.LICENSE|libfreetype6|FreeType"
  "harfbuzz.LICENSE|libharfbuzz0b|HarfBuzz"
  "ffi.LICENSE|libffi8|libffi"
)
file(MAKE_DIRECTORY ${SHEETRELAY_LICENSE_RESOURCES})
foreach(entry IN LISTS SHEETRELAY_LICENSE_TEXTS)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 package)
  list(GET parts 2 component)
  set(source /usr/share/doc/${package}/copyright)
  if(EXISTS ${source})
    configure_file(${source} ${SHEETRELAY_LICENSE_RESOURCES}/${name} COPYONLY)
  else()
    message(WARNING "${source} is missing (install Debian's ${package}): the ${component} tab shows a short text")
    file(WRITE ${SHEETRELAY_LICENSE_RESOURCES}/${name}
      "${component}\n\n${component} is free software; its licence comes with Debian's ${package} package.\n")
  endif()
endforeach()

file(WRITE ${SHEETRELAY_LICENSE_RESOURCES}/zovra.LICENSE
  "Zovra SDK\n\n"
  "The runtime this program stands on (object system, system services, graphics, GUI toolkit and\n"
  "data access) is part of Sheetrelay itself and is distributed with it under the same terms.\n")
file(WRITE ${SHEETRELAY_LICENSE_RESOURCES}/crystalicons.LICENSE
  "CrystalIcons\n\n"
  "The CrystalIcons icon set is free software, distributed under the GNU Lesser General Public\n"
  "License, version 2.1 or (at your option) any later version.\n")
file(WRITE ${SHEETRELAY_LICENSE_RESOURCES}/upx.LICENSE
  "UPX\n\n"
  "UPX, the executable packer, is free software distributed under the GNU General Public License,\n"
  "version 2 or later, with a special exception that allows the compressed programs it makes to\n"
  "keep their own licences.\n")
