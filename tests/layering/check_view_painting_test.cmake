# The view painting check run on a small tree of its own: each way of painting a view or
# writing its state outside views/ fails it, views/ itself and reading do not.
#   cmake -DCHECK=<check_view_painting.cmake> -DWORK_DIR=<scratch dir> -P check_view_painting_test.cmake
cmake_minimum_required(VERSION 3.25)

set(tree "${WORK_DIR}/src")
file(REMOVE_RECURSE "${WORK_DIR}")

# source(PATH LINE...): a file of the tree with these lines.
function(source path)
  list(JOIN ARGN "\n" text)
  file(WRITE "${tree}/${path}" "${text}\n")
endfunction()

source(views/compressed_view.h "void repaintPositionCursor()\;")
source(shell/view_responses.cpp "    {Change::PlayEnded, ignoringPayload<repaintPositionCursor>},")
source(shell/main_window.cpp "        repaintPositionCursor()\;")
source(views/compressed_view.cpp
       "platform::invalidateRect(s.windows.compressedView, kArea, true)\;"
       "viewState().cursorPaint = true\;")
source(edit/named.cpp "    platform::invalidateRect(state().windows.expandedView, r, true)\;")
source(storage/bound.cpp
       "    const Hwnd view = s.windows.compressedView\;"
       "    if (view) platform::updateWindow(view)\;")
source(audio/loop.cpp
       "    for (Hwnd w : {s.windows.attributes, s.windows.manipControls})"
       "        platform::updateWindow(w)\;")
source(core/field.cpp "    viewState().indicatedLine[1] = Rect{}\;")
source(shell/reference.cpp "    ViewState& v = viewState()\;")
source(clips/reads.cpp
       "    const ViewState& v = viewState()\;"
       "    if (v.cursorRect == viewState().cursorRect) platform::updateWindow(w.clipList)\;"
       "    // platform::updateWindow(s.windows.expandedView)\;")

execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")

set(problems "")
if(result EQUAL 0)
  list(APPEND problems "the check passed")
endif()
foreach(fault
    "edit/named.cpp: paints a view"
    "storage/bound.cpp: paints a view through view"
    "audio/loop.cpp: paints a view through w"
    "core/field.cpp: writes a view's field"
    "shell/reference.cpp: holds a view's state to write it"
    "shell/main_window.cpp: calls the view's repaintPositionCursor")
  string(FIND "${output}" "${fault}" at)
  if(at EQUAL -1)
    list(APPEND problems "not reported: ${fault}")
  endif()
endforeach()
foreach(clean "views/compressed_view.cpp" "clips/reads.cpp" "shell/view_responses.cpp")
  string(FIND "${output}" "${clean}" at)
  if(NOT at EQUAL -1)
    list(APPEND problems "reported although clean: ${clean}")
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n" report)
  message(FATAL_ERROR "${report}\nThe check said:\n${output}")
endif()
