# The last step of `cmake --install`: writes share/kelvara/install_manifest.txt,
# one line per file ("file PATH") and per folder the install made ("folder
# PATH"), paths relative to the prefix. Files an earlier install left that this
# one no longer has stay listed, so uninstall removes them too.
cmake_policy(VERSION 3.25)
set(_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(_manifest share/kelvara/install_manifest.txt)

# CMake lists what it installed by its path under the prefix, without DESTDIR.
set(_files "")
foreach(path IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  file(RELATIVE_PATH rel "${CMAKE_INSTALL_PREFIX}" "${path}")
  list(APPEND _files "${rel}")
endforeach()
foreach(rel IN LISTS KELVARA_OLD_FILES)
  if(EXISTS "${_root}/${rel}" OR IS_SYMLINK "${_root}/${rel}")
    list(APPEND _files "${rel}")
  endif()
endforeach()
list(APPEND _files ${_manifest})
list(REMOVE_DUPLICATES _files)

# Every folder inside the data folder is the install's when the data folder is.
set(_folders ${KELVARA_NEW_FOLDERS})
if("share/kelvara" IN_LIST KELVARA_NEW_FOLDERS)
  foreach(rel IN LISTS _files)
    get_filename_component(dir "${rel}" DIRECTORY)
    while(dir MATCHES "^share/kelvara/")
      list(APPEND _folders "${dir}")
      get_filename_component(dir "${dir}" DIRECTORY)
    endwhile()
  endforeach()
endif()
list(REMOVE_DUPLICATES _folders)

set(_text "# Kelvara ${KELVARA_VERSION}: every file and folder its install made under\n")
string(APPEND _text "# ${CMAKE_INSTALL_PREFIX}, which `make uninstall` removes.\n")
foreach(rel IN LISTS _files)
  string(APPEND _text "file ${rel}\n")
endforeach()
foreach(rel IN LISTS _folders)
  string(APPEND _text "folder ${rel}\n")
endforeach()
message(STATUS "Installing: ${_root}/${_manifest}")
file(WRITE "${_root}/${_manifest}" "${_text}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/${_manifest}")
