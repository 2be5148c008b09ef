# A quoted include is looked up beside the including file first, so
# "terminal/File.h" written in console/ would reach the terminal realisation
# past the include roots. Every quoted include must therefore begin with the
# folder it comes from. Run as: cmake -DSOURCE_DIR=... -P CheckIncludeSpelling.cmake
set(folders console windows menu viewer ombrela web tests bench fuzz)
set(sources)
foreach(folder ${folders})
  file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  list(APPEND sources ${found})
endforeach()

list(JOIN folders "|" alternatives)
set(wrong)
foreach(source ${sources})
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    if(NOT line MATCHES "\"(${alternatives})/[^\"]+\"")
      file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
      list(APPEND wrong "${shown}: ${line}")
    endif()
  endforeach()
endforeach()

if(wrong)
  list(JOIN wrong "\n  " listed)
  message(FATAL_ERROR "Quoted includes that do not begin with their folder:\n  ${listed}")
endif()
