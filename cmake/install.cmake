# Installing the game the way a Linux game lives on a player's machine:
#
#   PREFIX/bin/kelvara                             the game
#   PREFIX/share/kelvara/                          its data folder, found as ../share/kelvara
#                                                  beside the program
#   PREFIX/share/applications/ID.desktop           the desktop menu entry
#   PREFIX/share/icons/hicolor/NxN/apps/ID.png     the icon kelvara-assets draws
#   PREFIX/share/metainfo/ID.metainfo.xml          what software centres show
#   PREFIX/share/man/man6/kelvara.6                the manual page
#   PREFIX/share/kelvara/install_manifest.txt      what the install made, for uninstall
#
# bin/ and share/ are fixed (no GNUInstallDirs): the game finds its data by
# that relative path. DESTDIR is honoured as usual.

# The reverse-DNS id names the desktop entry, the icon and the metainfo; the
# homepage is the domain it is taken from.
set(KELVARA_APP_ID org.kelvara.Kelvara)
set(KELVARA_HOMEPAGE https://kelvara.org/)
set(KELVARA_SCREENSHOT_URL ${KELVARA_HOMEPAGE}screenshots CACHE STRING
    "Where the pictures of the screenshots target are published; the metainfo points there")

set(_dist ${CMAKE_BINARY_DIR}/dist)
include(cmake/screenshots.cmake)
configure_file(dist/kelvara.desktop.in ${_dist}/${KELVARA_APP_ID}.desktop @ONLY)
configure_file(dist/kelvara.metainfo.xml.in ${_dist}/${KELVARA_APP_ID}.metainfo.xml @ONLY)
configure_file(dist/kelvara.6.in ${_dist}/kelvara.6 @ONLY)

# First: note which shared folders are missing, so uninstall removes only the
# ones this install made.
install(CODE "set(KELVARA_APP_ID ${KELVARA_APP_ID})
set(KELVARA_DATA_DIR \"${CMAKE_BINARY_DIR}/data\")
set(KELVARA_VERSION ${PROJECT_VERSION})")
install(SCRIPT cmake/install_begin.cmake)

install(TARGETS kelvara RUNTIME DESTINATION bin)
# The icons stay out of the game's data; the generator writes them in the
# data folder because it writes every picture.
install(DIRECTORY ${CMAKE_BINARY_DIR}/data/ DESTINATION share/kelvara
        PATTERN .stamp EXCLUDE PATTERN icons EXCLUDE)
install(FILES ${_dist}/${KELVARA_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${_dist}/${KELVARA_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${_dist}/kelvara.6 DESTINATION share/man/man6)
# The icon at every size the generator drew, under the id's name.
install(SCRIPT cmake/install_icons.cmake)

# Last: the manifest of everything above.
install(SCRIPT cmake/install_end.cmake)

# `cmake --build build --target uninstall` (or `make uninstall`) removes what
# the manifest under the configured prefix lists.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DPREFIX=${CMAKE_INSTALL_PREFIX} -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing the installed game from ${CMAKE_INSTALL_PREFIX}")
