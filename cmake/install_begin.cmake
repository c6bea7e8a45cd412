# The first step of `cmake --install`: notes which folders under the prefix do
# not exist yet, so that uninstall removes the folders this install makes and
# no others. A reinstall also keeps what the earlier install's manifest lists.
# Reads KELVARA_DATA_DIR; leaves KELVARA_NEW_FOLDERS and KELVARA_OLD_FILES
# (both relative to the prefix) for install_end.cmake.
cmake_policy(VERSION 3.25)
set(_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

set(_folders . bin share share/applications share/metainfo share/man share/man/man6
    share/icons share/icons/hicolor share/kelvara)
file(GLOB _sizes RELATIVE "${KELVARA_DATA_DIR}/icons/hicolor" "${KELVARA_DATA_DIR}/icons/hicolor/*")
foreach(size IN LISTS _sizes)
  list(APPEND _folders share/icons/hicolor/${size} share/icons/hicolor/${size}/apps)
endforeach()

set(KELVARA_NEW_FOLDERS "")
foreach(folder IN LISTS _folders)
  if(NOT IS_DIRECTORY "${_root}/${folder}")
    list(APPEND KELVARA_NEW_FOLDERS ${folder})
  endif()
endforeach()

set(KELVARA_OLD_FILES "")
if(EXISTS "${_root}/share/kelvara/install_manifest.txt")
  file(STRINGS "${_root}/share/kelvara/install_manifest.txt" _lines)
  foreach(line IN LISTS _lines)
    if(line MATCHES "^folder (.+)$")
      list(APPEND KELVARA_NEW_FOLDERS "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^file (.+)$")
      list(APPEND KELVARA_OLD_FILES "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endif()
