# The include check run on small trees of its own: it names every include that runs
# against the folder order, however the include is written, and none that follows it; with
# platform/ split into parts, a part may include only the parts before it, a folder above
# platform/ any part, and the testing headers stay with platform/ and the tests.
#   cmake -DCHECK=<check_includes.cmake> -DWORK_DIR=<scratch dir> -P check_includes_test.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
set(problems "")

# source(PATH LINE...): a file of the current tree with these lines.
function(source path)
  list(JOIN ARGN "\n" text)
  file(WRITE "${tree}/${path}" "${text}\n")
endfunction()

# expect_faults(RULES rules GOOD regex FAULTS fault...): runs the check on the current tree
# with that folder order; every fault must be reported and nothing matching GOOD.
function(expect_faults)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "RULES;GOOD" "FAULTS")
  file(WRITE "${tree}.rules" "${arg_RULES}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DRULES=${tree}.rules -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    list(APPEND problems "${tree}: the check passed")
  endif()
  foreach(fault IN LISTS arg_FAULTS)
    string(FIND "${output}" "${fault}" at)
    if(at EQUAL -1)
      list(APPEND problems "${tree}: not reported: ${fault}")
    endif()
  endforeach()
  if(output MATCHES "${arg_GOOD}")
    list(APPEND problems "${tree}: reported an include that follows the order")
  endif()
  set(problems "${problems}" PARENT_SCOPE)
  set(outputs "${outputs}${output}\n" PARENT_SCOPE)
endfunction()

# Includes written every way.
set(tree "${WORK_DIR}/ways")
source(core/ground.h "#pragma once")
source(views/compressed_view.h "#pragma once")
source(shell/startup.h "#pragma once")
source(storage/own.h "#pragma once")
source(storage/follows.cpp
       "#include \"storage/own.h\"" "#include \"own.h\"" "#include \"./own.h\""
       "#include <core/ground.h>" "#include \"../core/ground.h\"" " #  include \"core/ground.h\""
       "#include <vector>" "#include <gtest/gtest.h>")
source(storage/quoted.cpp "#include \"views/compressed_view.h\"")
source(storage/angle.cpp "#include <views/compressed_view.h>")
source(storage/relative.cpp "#include \"../shell/startup.h\"")
source(storage/detour.cpp "#include \"../core/../shell/startup.h\"")
source(storage/absolute.cpp "#include \"${tree}/shell/startup.h\"")
source(storage/climbs.cpp "#include \"../../tests/support/app_fixture.h\"")
expect_faults(
  RULES "platform:\ncore: platform\nstorage: platform core\nviews: platform core storage\nshell: platform core storage views\n"
  GOOD "follows\\.cpp"
  FAULTS "storage/quoted.cpp: storage/ may not include views/"
         "storage/angle.cpp: storage/ may not include views/"
         "storage/relative.cpp: storage/ may not include shell/"
         "storage/detour.cpp: storage/ may not include shell/"
         "storage/absolute.cpp: storage/ may not include shell/"
         "storage/climbs.cpp: reaches outside the source tree")

# platform/ in parts.
set(tree "${WORK_DIR}/parts")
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
expect_faults(
  RULES "platform/files:\nplatform/windows: platform/files\nplatform/sound: platform/files platform/windows\nplatform: platform/files platform/windows platform/sound\nstorage: platform\n"
  GOOD "(follows\\.cpp|window\\.h|audio\\.h|platform/testing\\.h): "
  FAULTS "platform/files/upward.cpp: platform/files/ may not include platform/windows/"
         "platform/windows/gathered.cpp: platform/windows/ may not include platform/"
         "storage/seams.cpp: only tests, benchmarks and platform/ include"
         "storage/toolkit.cpp: only platform/ includes Qt, SDL or FluidSynth")

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "The include check went wrong:\n  ${text}\nIts output:\n${outputs}")
endif()
