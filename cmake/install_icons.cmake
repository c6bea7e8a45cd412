# Installs the icon at every size kelvara-assets drew into the data folder
# (icons/hicolor/NxN/apps/kelvara.png), named after the game's id. Reads
# KELVARA_DATA_DIR and KELVARA_APP_ID.
cmake_policy(VERSION 3.25)
file(GLOB _sizes RELATIVE "${KELVARA_DATA_DIR}/icons/hicolor" "${KELVARA_DATA_DIR}/icons/hicolor/*")
if(NOT _sizes)
  message(FATAL_ERROR "No icons in ${KELVARA_DATA_DIR}/icons/hicolor: build the game before installing it.")
endif()
foreach(size IN LISTS _sizes)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/${size}/apps" TYPE FILE
       RENAME "${KELVARA_APP_ID}.png" FILES "${KELVARA_DATA_DIR}/icons/hicolor/${size}/apps/kelvara.png")
endforeach()
