# The pictures software centres show, taken by the game itself: headless runs
# on a fixed clock, so the same build gives the same pictures.
#   cmake --build build --target screenshots     writes build/screenshots/*.png
# They are published at KELVARA_SCREENSHOT_URL, where the metainfo's
# <screenshots> (made here, as KELVARA_SCREENSHOTS_XML) points.

set(KELVARA_SCREENSHOTS_XML "")
set(_shots "")

# kelvara_screenshot(NAME FRAME CAPTION [game options...]): frame FRAME of a
# run with those options, as NAME.png. The first one is the default picture.
function(kelvara_screenshot name frame caption)
  set(out ${CMAKE_BINARY_DIR}/screenshots/${name}.png)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/screenshots
    COMMAND kelvara --headless --data ${CMAKE_BINARY_DIR}/data --fixed-clock 33 ${ARGN}
            --frames ${frame} --screenshot ${frame}:${out}
    DEPENDS kelvara ${CMAKE_BINARY_DIR}/data/.stamp
    COMMENT "Taking the screenshot ${name}.png")
  set(type "")
  if(NOT _shots)
    set(type " type=\"default\"")
  endif()
  string(APPEND KELVARA_SCREENSHOTS_XML
         "    <screenshot${type}>\n"
         "      <caption>${caption}</caption>\n"
         "      <image type=\"source\" width=\"640\" height=\"480\">${KELVARA_SCREENSHOT_URL}/${name}.png</image>\n"
         "    </screenshot>\n")
  set(KELVARA_SCREENSHOTS_XML "${KELVARA_SCREENSHOTS_XML}" PARENT_SCOPE)
  set(_shots ${_shots} ${out} PARENT_SCOPE)
endfunction()

kelvara_screenshot(main-menu 100 "The main menu")
kelvara_screenshot(midnight-tunnel 450 "Racing through the Midnight Tunnel" --event 2 --racer 0)
kelvara_screenshot(giant-slalom 450 "Skiing the Giant Slalom" --event 4 --racer 0)
kelvara_screenshot(speed-run 450 "On the Speed Run" --event 3 --racer 0)
string(REGEX REPLACE "\n$" "" KELVARA_SCREENSHOTS_XML "${KELVARA_SCREENSHOTS_XML}")

add_custom_target(screenshots DEPENDS ${_shots})
add_dependencies(screenshots data_folder)
