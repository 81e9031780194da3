# Writes the help bundle that the help window reads: the header line, then each page
# behind its topic line, the contents page first. Run with -DPAGES_DIR=... -DOUTPUT=...
file(GLOB pages RELATIVE ${PAGES_DIR} ${PAGES_DIR}/*.html)
list(SORT pages)
list(REMOVE_ITEM pages contents.html)
list(PREPEND pages contents.html)

set(bundle "<!-- Ardeko help -->\n")
foreach(page IN LISTS pages)
  if(NOT page MATCHES "^[a-z0-9_]+\\.html$" OR page STREQUAL "search.html")
    message(FATAL_ERROR "${page}: a help page is named in lower-case letters, digits and _ (and not search.html)")
  endif()
  file(READ ${PAGES_DIR}/${page} html)
  # A line of the page that looks like a topic line would split the page in two.
  if(html MATCHES "(^|\n)[ \t]*<!-- (topic|Ardeko help)")
    message(FATAL_ERROR "${page}: a line begins like the bundle's own topic lines")
  endif()
  string(APPEND bundle "<!-- topic ${page} -->\n${html}")
  if(NOT html MATCHES "\n$")
    string(APPEND bundle "\n")
  endif()
endforeach()

# Written beside and renamed into place, so that a failed build leaves no half bundle.
file(WRITE ${OUTPUT}.part "${bundle}")
file(RENAME ${OUTPUT}.part ${OUTPUT})
