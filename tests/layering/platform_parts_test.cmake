# The include check run on a small tree of its own with platform/ split into parts: a part
# may include only the parts before it, a folder above platform/ any part, and the testing
# headers stay with platform/ and the tests.
#   cmake -DCHECK=<check_includes.cmake> -DWORK_DIR=<scratch dir> -P platform_parts_test.cmake
cmake_minimum_required(VERSION 3.25)

set(tree "${WORK_DIR}/src")
file(REMOVE_RECURSE "${WORK_DIR}")
file(WRITE "${WORK_DIR}/rules.txt"
     "platform/files:\nplatform/windows: platform/files\nplatform/sound: platform/files platform/windows\n"
     "platform: platform/files platform/windows platform/sound\nstorage: platform\n")

# source(PATH LINE...): a file of the tree with these lines.
function(source path)
  list(JOIN ARGN "\n" text)
  file(WRITE "${tree}/${path}" "${text}\n")
endfunction()

source(platform/files/riff.h "#pragma once")
source(platform/files/testing.h "#pragma once")
source(platform/windows/window.h "#include \"platform/files/riff.h\"")
source(platform/sound/audio.h "#include \"platform/windows/window.h\"" "#include <SDL.h>")
source(platform/testing.h "#include \"platform/files/testing.h\"")
source(storage/follows.cpp "#include \"platform/sound/audio.h\"" "#include \"platform/files/riff.h\"")
source(platform/files/upward.cpp "#include \"platform/windows/window.h\"")
source(platform/windows/gathered.cpp "#include \"platform/testing.h\"")
source(storage/seams.cpp "#include \"platform/files/testing.h\"")
source(storage/toolkit.cpp "#include <SDL.h>")

execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DRULES=${WORK_DIR}/rules.txt -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

set(problems "")
if(result EQUAL 0)
  list(APPEND problems "the check passed")
endif()
foreach(fault
    "platform/files/upward.cpp: platform/files/ may not include platform/windows/"
    "platform/windows/gathered.cpp: platform/windows/ may not include platform/"
    "storage/seams.cpp: only tests, benchmarks and platform/ include"
    "storage/toolkit.cpp: only platform/ includes Qt, SDL or FluidSynth")
  string(FIND "${output}" "${fault}" at)
  if(at EQUAL -1)
    list(APPEND problems "not reported: ${fault}")
  endif()
endforeach()
if(output MATCHES "(follows\\.cpp|window\\.h|audio\\.h|platform/testing\\.h): ")
  list(APPEND problems "reported an include that follows the order")
endif()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "The include check went wrong:\n  ${text}\nIts output:\n${output}")
endif()
