# Installing like a Linux program: manual pages, icons, AppStream metadata, the Debian copyright
# and changelog files, and the three Debian packages CPack makes from the install rules
# (scripts/package drives it):
#   brackwold         component "program": the programs and everything installed without a component;
#   brackwold-data    component "data": the built map data folder, /usr/share/brackwold;
#   brackwold-mkdata  component "mkdata": the map-data builder and its inputs, /usr/share/brackwold-mkdata.
# Included at the end of the top-level CMakeLists.txt, after every other install rule.

# ---------------------------------------------------------------------------
# Manual pages: man/*.1.scd, written in scdoc's markup, become gzipped man pages.
find_program(SCDOC_PROGRAM scdoc)
find_program(GZIP_PROGRAM gzip)
set(BRACKWOLD_MAN_PAGES "")
foreach(page brackwold brackwold-cli brackwold-mkdata)
  if(NOT TARGET ${page})
    continue()
  endif()
  set(source ${CMAKE_SOURCE_DIR}/man/${page}.1.scd)
  set(output ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  if(SCDOC_PROGRAM AND GZIP_PROGRAM)
    # gzip -n leaves out the name and time, so the same source gives the same bytes.
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND sh -c "\"$0\" < \"$1\" | \"$2\" -9n > \"$3\"" ${SCDOC_PROGRAM} ${source} ${GZIP_PROGRAM} ${output}
      DEPENDS ${source}
      COMMENT "Writing the manual page ${page}(1)"
      VERBATIM)
    list(APPEND BRACKWOLD_MAN_PAGES ${output})
    if(page STREQUAL "brackwold-mkdata")
      install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT mkdata)
    else()
      install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
  endif()
endforeach()
if(BRACKWOLD_MAN_PAGES)
  add_custom_target(manpages ALL DEPENDS ${BRACKWOLD_MAN_PAGES})
else()
  message(WARNING "scdoc or gzip is missing: no manual pages (scripts/deps.sh installs scdoc)")
endif()

# ---------------------------------------------------------------------------
# Desktop integration: the icon in the sizes desktops use (128 is res/icon.png, installed with
# the desktop entry) and the AppStream metadata software centres read.
# The project's web address, and the component id made from it, until the project has a site of
# its own: the address lies in the reserved example.org domain.
set(BRACKWOLD_WEB_ADDRESS "https://brackwold.example.org" CACHE STRING
  "The project's web address, named in the AppStream metadata and the Debian packages")
set(BRACKWOLD_APPSTREAM_ID "org.example.brackwold")
if(TARGET brackwold)
  file(GLOB icon_folders RELATIVE ${CMAKE_SOURCE_DIR}/res/icons ${CMAKE_SOURCE_DIR}/res/icons/*x*)
  foreach(size ${icon_folders})
    install(FILES ${CMAKE_SOURCE_DIR}/res/icons/${size}/brackwold.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
  endforeach()
  configure_file(${CMAKE_SOURCE_DIR}/res/brackwold.metainfo.xml.in
    ${CMAKE_BINARY_DIR}/${BRACKWOLD_APPSTREAM_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/${BRACKWOLD_APPSTREAM_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# ---------------------------------------------------------------------------
# The Debian copyright and changelog files for each package. The copyright files name the data
# each package carries; the OpenStreetMap extract (data/osm) is among the builder's inputs, and
# drawn on the tiles, once it is in the source tree: the parts of the files marked
# @OSM@ ... @/OSM@ are kept then, and left out before.
set(changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND sh -c "\"$0\" -9n < \"$1\" > \"$2\"" ${GZIP_PROGRAM} ${CMAKE_SOURCE_DIR}/packaging/changelog ${changelog_gz}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${changelog_gz})
file(GLOB BRACKWOLD_OSM_EXTRACT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/osm/*.osmx)
foreach(component program data mkdata)
  if(component STREQUAL "program")
    set(package brackwold)
    set(copyright ${CMAKE_SOURCE_DIR}/packaging/copyright)
  else()
    set(package brackwold-${component})
    set(template ${CMAKE_SOURCE_DIR}/packaging/${package}.copyright.in)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${template})
    file(READ ${template} text)
    if(BRACKWOLD_OSM_EXTRACT)
      string(REPLACE "@OSM@" "" text "${text}")
      string(REPLACE "@/OSM@" "" text "${text}")
    else()
      string(REGEX REPLACE "@OSM@[^@]*@/OSM@" "" text "${text}")
    endif()
    set(copyright ${CMAKE_BINARY_DIR}/packaging/${package}/copyright)
    file(WRITE ${copyright}.new "${text}")
    file(COPY_FILE ${copyright}.new ${copyright} ONLY_IF_DIFFERENT)
  endif()
  install(FILES ${copyright} ${changelog_gz}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  # A lintian warning that must stay is overridden in packaging/PACKAGE.lintian-overrides, the
  # reason written beside it; today lintian warns of nothing.
  if(EXISTS ${CMAKE_SOURCE_DIR}/packaging/${package}.lintian-overrides)
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/${package}.lintian-overrides
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${package} COMPONENT ${component})
  endif()
endforeach()

# ---------------------------------------------------------------------------
# CPack: one Debian package per component.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brackwold)
set(CPACK_PACKAGE_VENDOR "Brackwold developers")
set(CPACK_PACKAGE_CONTACT "Brackwold developers <maintainers@users.noreply.c-seed-ab961240.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program data mkdata)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# gzip: the tiles are compressed already, and xz takes minutes over them for nothing.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${BRACKWOLD_WEB_ADDRESS})
# Directories in the package belong to root and read 0755 whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME brackwold)
# The libraries the programs link are found by dpkg-shlibdeps; what they open besides is named
# here, each as alternatives that any desktop's own satisfies: the documents (PDF), the
# printable maps (pictures) and the links and look-ups (web pages), all through xdg-open.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "brackwold-data (= ${PROJECT_VERSION}), xdg-utils, \
evince | okular | atril | qpdfview | mupdf | pdf-viewer, \
eog | gwenview | ristretto | eom | lximage-qt | gpicview | gthumb | shotwell | viewnior | feh, \
firefox-esr | chromium | www-browser")
# CPack indents the lines after the synopsis and marks the empty ones as paragraph breaks.
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "hill map of Great Britain for hill walkers
Brackwold shows the hills of Great Britain on a map made of 10 km National
Grid squares, describes every hill under the mouse pointer, finds grid
references, hill numbers, hill names and place names, reads your climbing
log, and writes printable maps.

This package holds the program and its command-line companion
brackwold-cli. The map pictures are in brackwold-data.")

set(CPACK_DEBIAN_DATA_PACKAGE_NAME brackwold-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DATA_DESCRIPTION "map pictures for the Brackwold hill map
Brackwold shows the hills of Great Britain on a map made of 10 km National
Grid squares.

This package holds its map data folder: one tile for every 10 km square,
the relief map of the whole country, the walker's landmarks that the search
box suggests (from OpenStreetMap), and the About and User Guide documents,
drawn by brackwold-mkdata from open data.")

set(CPACK_DEBIAN_MKDATA_PACKAGE_NAME brackwold-mkdata)
# The builder draws the shorelines with gmt and its full-resolution GSHHG; the libraries it
# links are found by dpkg-shlibdeps and added to these.
set(CPACK_DEBIAN_MKDATA_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_MKDATA_PACKAGE_DEPENDS "gmt, gmt-gshhg-full")
set(CPACK_DEBIAN_MKDATA_DESCRIPTION "map-data builder of the Brackwold hill map
Brackwold shows the hills of Great Britain on a map made of 10 km National
Grid squares.

This package holds brackwold-mkdata, which draws Brackwold's map data folder
(the tiles, the relief map and the documents), and everything it draws them
from: the hill and place extracts, the walker's landmarks, the OS Terrain 50
height extract, the lakes and the documents' sources. It rebuilds the whole
folder, or chosen 100 km squares, offline. Most users want the prebuilt
brackwold-data instead.")
include(CPack)
