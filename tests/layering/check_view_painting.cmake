# Fails when a file under SOURCE_DIR outside views/ paints a view window or writes a view's
# state: the views repaint themselves on the change notice. It sees an invalidate or update
# of a view's handle (named in the call, or through a local handle bound to it), a call of
# a paint function a views/ header declares, a write to a field of viewState(), and a
# non-const ViewState reference. shell/view_responses.cpp, where the views' responses are
# bound to the notices, may name the paint functions.
#   cmake -DSOURCE_DIR=<src> -P check_view_painting.cmake
cmake_minimum_required(VERSION 3.25)

set(view_handle "(compressedView|expandedView|attributes|zoomLeft|zoomRight)([^A-Za-z0-9_]|$)")
set(paint_call "(invalidateRect|updateWindow)[ \t]*\\([ \t]*")
set(view_field_write "viewState\\(\\)\\.[A-Za-z_][A-Za-z0-9_]*(\\([^)]*\\))?(\\.[A-Za-z_]+)?[ \t]*(=[^=]|\\+=|-=|\\+\\+|--)")

set(faults "")
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
list(SORT sources)

# The paint functions the views offer, as their headers declare them.
set(view_paints "")
foreach(source IN LISTS sources)
  if(source MATCHES "^views/.*\\.h$")
    file(STRINGS "${SOURCE_DIR}/${source}" declarations
         REGEX "^[ \t]*[A-Za-z_:<>]+[ \t]+(re)?paint[A-Z][A-Za-z0-9_]*[ \t]*\\(")
    foreach(declaration IN LISTS declarations)
      string(REGEX MATCH "(re)?paint[A-Z][A-Za-z0-9_]*" name "${declaration}")
      list(APPEND view_paints "${name}")
    endforeach()
  endif()
endforeach()
list(REMOVE_DUPLICATES view_paints)
foreach(source IN LISTS sources)
  if(source MATCHES "^views/")
    continue()
  endif()
  file(READ "${SOURCE_DIR}/${source}" text)
  # A list of lines: semicolons and brackets would split or join them.
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")

  # Local handles bound to a view window, as in "const Hwnd view = s.windows.compressedView".
  set(bound "")
  foreach(line IN LISTS lines)
    if(line MATCHES "Hwnd[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*[=:].*${view_handle}")
      list(APPEND bound "${CMAKE_MATCH_1}")
    endif()
  endforeach()

  foreach(line IN LISTS lines)
    string(STRIP "${line}" code)
    if(code MATCHES "^//")
      continue()
    endif()
    set(fault "")
    if(code MATCHES "${paint_call}[^,]*${view_handle}")
      set(fault "paints a view")
    elseif(code MATCHES "${view_field_write}")
      set(fault "writes a view's field")
    elseif(code MATCHES "ViewState[ \t]*&" AND NOT code MATCHES "const[ \t]+ViewState[ \t]*&")
      set(fault "holds a view's state to write it")
    else()
      foreach(handle IN LISTS bound)
        if(code MATCHES "${paint_call}${handle}[ \t]*[,)]")
          set(fault "paints a view through ${handle}")
        endif()
      endforeach()
    endif()
    if(NOT fault AND NOT source STREQUAL "shell/view_responses.cpp")
      foreach(paint IN LISTS view_paints)
        if(code MATCHES "(^|[^A-Za-z0-9_])${paint}[ \t]*\\(")
          set(fault "calls the view's ${paint}")
        endif()
      endforeach()
    endif()
    if(fault)
      list(APPEND faults "${source}: ${fault}: ${code}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" report)
  message(FATAL_ERROR "Outside views/ only the change notice repaints a view:\n${report}")
endif()
