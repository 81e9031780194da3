# The include check run on a small tree of its own: it names every include that runs
# against the folder order, however the include is written, and none that follows it.
#   cmake -DCHECK=<check_includes.cmake> -DWORK_DIR=<scratch dir> -P check_includes_test.cmake
cmake_minimum_required(VERSION 3.25)

set(tree "${WORK_DIR}/src")
file(REMOVE_RECURSE "${WORK_DIR}")
file(WRITE "${WORK_DIR}/rules.txt"
     "platform:\ncore: platform\nstorage: platform core\nviews: platform core storage\n"
     "shell: platform core storage views\n")

# source(PATH LINE...): a file of the tree with these lines.
function(source path)
  list(JOIN ARGN "\n" text)
  file(WRITE "${tree}/${path}" "${text}\n")
endfunction()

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

execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DRULES=${WORK_DIR}/rules.txt -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

set(problems "")
if(result EQUAL 0)
  list(APPEND problems "the check passed")
endif()
foreach(fault
    "storage/quoted.cpp: storage/ may not include views/"
    "storage/angle.cpp: storage/ may not include views/"
    "storage/relative.cpp: storage/ may not include shell/"
    "storage/detour.cpp: storage/ may not include shell/"
    "storage/absolute.cpp: storage/ may not include shell/"
    "storage/climbs.cpp: reaches outside the source tree")
  string(FIND "${output}" "${fault}" at)
  if(at EQUAL -1)
    list(APPEND problems "not reported: ${fault}")
  endif()
endforeach()
if(output MATCHES "follows\\.cpp")
  list(APPEND problems "reported an include that follows the order")
endif()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "The include check went wrong:\n  ${text}\nIts output:\n${output}")
endif()
