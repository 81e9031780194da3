# Reads every #include under SOURCE_DIR and fails on one that the folder order in RULES does
# not allow, whether it is written "folder/file.h", <folder/file.h> or relative to the file
# ("../folder/file.h"). RULES has a line "folder: the folders it may use" for each folder,
# from the ground up; a folder may name only folders above its own line. platform/'s
# sub-folders (platform/files, ...) are folders of their own, and a folder that may use
# platform/ may use each of them. Also fails on a Qt, SDL or FluidSynth header, or a
# platform testing header, outside platform/.
#   cmake -DSOURCE_DIR=<src> -DRULES=<file> -P check_includes.cmake
cmake_minimum_required(VERSION 3.25)

set(faults "")
set(folders "")
file(STRINGS "${RULES}" rule_lines)
foreach(line IN LISTS rule_lines)
  if(NOT line MATCHES "^([a-z/]+):(.*)$")
    continue()
  endif()
  set(folder "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" uses)
  separate_arguments(uses)
  foreach(used IN LISTS uses)
    if(NOT used IN_LIST folders)
      list(APPEND faults "${folder}/ is declared to use ${used}/, which is not below it")
    endif()
  endforeach()
  list(APPEND folders ${folder})
  set(allowed_${folder} ${folder} ${uses})
endforeach()

# The folder of the order a path under src/ lies in: its first two components when they
# name one (platform/files), else its first.
function(folder_of path result)
  string(REGEX MATCH "^[^/]+/[^/]+" folder "${path}")
  if(NOT folder IN_LIST folders)
    string(REGEX MATCH "^[^/]+" folder "${path}")
  endif()
  set(${result} "${folder}" PARENT_SCOPE)
endfunction()

# The folder an include reaches, in "used", and its path under src/ in "target". A quoted
# include is looked up beside the file first, as the compiler does, and one that starts
# with ./ or ../ is resolved from there; an angle-bracket one is taken from src/. A header
# from outside src/ (<vector>, <gtest/gtest.h>) names no folder of the order; one that
# climbs out of src/ gives "..".
function(included_folder source include quoted)
  get_filename_component(here "${source}" DIRECTORY)
  set(path "${include}")
  if(quoted AND (include MATCHES "^\\.\\.?/" OR EXISTS "${SOURCE_DIR}/${here}/${include}"))
    set(path "${here}/${include}")
  elseif(IS_ABSOLUTE "${include}")
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${SOURCE_DIR}")
  endif()
  cmake_path(SET path NORMALIZE "${path}")
  set(used "" PARENT_SCOPE)
  set(target "" PARENT_SCOPE)
  if(path MATCHES "^\\.\\./")
    set(used ".." PARENT_SCOPE)
  elseif(path MATCHES "^[a-z_]+/")
    folder_of("${path}" reached)
    set(used "${reached}" PARENT_SCOPE)
    set(target "${path}" PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
foreach(source IN LISTS sources)
  folder_of("${source}" folder)
  if(NOT folder IN_LIST folders)
    list(APPEND faults "${source}: ${folder}/ has no place in the folder order")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<(Q[A-Za-z]|Qt|SDL|fluidsynth)")
      if(NOT folder MATCHES "^platform")
        list(APPEND faults "${source}: only platform/ includes Qt, SDL or FluidSynth (${line})")
      endif()
      continue()
    endif()
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
      included_folder("${source}" "${CMAKE_MATCH_1}" TRUE)
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>")
      included_folder("${source}" "${CMAKE_MATCH_1}" FALSE)
    else()
      continue()
    endif()
    string(REGEX MATCH "^[^/]+" ground "${used}")
    if(used STREQUAL "..")
      list(APPEND faults "${source}: reaches outside the source tree (${line})")
    elseif(used IN_LIST folders AND NOT used IN_LIST allowed_${folder}
           AND NOT ground IN_LIST allowed_${folder})
      list(APPEND faults "${source}: ${folder}/ may not include ${used}/ (${line})")
    elseif(target MATCHES "^platform/([a-z_]+/)?testing\\.h$" AND NOT folder MATCHES "^platform")
      list(APPEND faults "${source}: only tests, benchmarks and platform/ include platform's testing headers")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Against the folder order:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "All ${count} files of ${SOURCE_DIR} follow the folder order")
