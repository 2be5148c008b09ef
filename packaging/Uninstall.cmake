# Removes what an install put in, as its manifest lists it (make
# uninstall):
#   cmake -DMANIFEST=FILE -P packaging/Uninstall.cmake
# Only the files and links listed go; then the disk's own folders
# (libexec/orvel-poetry, share/orvel-poetry, share/doc/orvel-poetry and the
# folders under them) once nothing is left in them. Anything else, a
# reader's file among them, stays where it is.

if(NOT DEFINED MANIFEST OR NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "no install manifest '${MANIFEST}': nothing is known to be installed")
endif()

file(STRINGS "${MANIFEST}" installed)
set(folders)
set(removed 0)
foreach(path IN LISTS installed)
  if(IS_SYMLINK "${path}" OR (EXISTS "${path}" AND NOT IS_DIRECTORY "${path}"))
    file(REMOVE "${path}")
    math(EXPR removed "${removed} + 1")
  endif()
  # The folders of the disk's own that hold it, innermost first.
  get_filename_component(folder "${path}" DIRECTORY)
  while(folder MATCHES "/(libexec|share|share/doc)/orvel-poetry(/.*)?$")
    list(APPEND folders "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()

# Deeper folders first, so that a folder whose only content was an empty
# folder goes too; rmdir leaves any folder that still holds something.
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    execute_process(COMMAND rmdir -- "${folder}" RESULT_VARIABLE kept ERROR_QUIET)
  endif()
endforeach()
message(STATUS "Removed ${removed} installed files")
