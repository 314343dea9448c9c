# Removes what the last `cmake --install` of this build into a prefix put in
# place, as its installed_files.txt lists it, and then the folders of fanjian's own that
# this leaves empty (share/fanjian/tables, share/fanjian). Other folders
# (bin, share/man/man1) may hold other programs' files and stay.
# Usage: cmake -DMANIFEST=<build>/installed_files.txt -P uninstall.cmake
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "No ${MANIFEST}: nothing was installed into a prefix from this build")
endif()
file(STRINGS "${MANIFEST}" files)
set(folders)
foreach(file IN LISTS files)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    file(REMOVE "${file}")
    message(STATUS "Removed ${file}")
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  list(APPEND folders "${folder}")
endforeach()
# The deepest first, so that a parent is empty once its children are gone.
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  # Only share/fanjian, the folders in it and share/doc/fanjian: a prefix's
  # own name (/opt/fanjian, a user called fanjian) decides nothing.
  while(IS_DIRECTORY "${folder}" AND folder MATCHES "/share/(doc/)?fanjian(/.*)?$")
    file(GLOB left "${folder}/*" LIST_DIRECTORIES true)
    file(GLOB hidden "${folder}/.*" LIST_DIRECTORIES true)
    if(left OR hidden)
      break()
    endif()
    file(REMOVE_RECURSE "${folder}")
    message(STATUS "Removed ${folder}/")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
