# kelvara_folder_library(TARGET DIR): a static library of every .cpp under DIR.
# Folders are globbed so a new file needs no build edit; an empty folder still
# yields a library, so every target name exists from the start.
function(kelvara_folder_library target dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT _srcs)
    set(_empty ${CMAKE_BINARY_DIR}/empty/${target}.cpp)
    if(NOT EXISTS ${_empty})
      file(WRITE ${_empty} "// this folder has no code yet\n")
    endif()
    set(_srcs ${_empty})
  endif()
  add_library(${target} STATIC ${_srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
endfunction()
