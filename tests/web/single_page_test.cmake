# cmake -DSINGLE_PAGE=<cmake/program/single_page.cmake> -DWORK=<folder> -P single_page_test.cmake
#
# The single page's inliner on small pages: each link is replaced by what it
# names, a "</script" inside a script cannot end it early, the page's own text
# stays (in any case: HTML ends a script at "</SCRIPT" too), and a page without a link it must fill fails by name, leaving nothing.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/files)
file(WRITE ${WORK}/files/page.css "#screen { width: 1px; }\n")
file(WRITE ${WORK}/files/page.js "window.a = 1; // one ; two\n")
file(WRITE ${WORK}/files/record.js "window.b = '</script><b>';\n")
file(WRITE ${WORK}/prog.js "var Module = {}; window.c = \"\\\\</SCRIPT>\";\n")
set(links "<link rel=\"stylesheet\" href=\"page.css\">\n<p>[kept; as is]</p>\n<script src=\"page.js\"></script>\n"
          "<script src=\"record.js\"></script>\n<script async src=\"prog.js\"></script>\n")
file(WRITE ${WORK}/page.html ${links})

function(inline page out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DPAGE=${page} -DSCRIPT=${WORK}/prog.js -DFILES=${WORK}/files
                          -DOUT=${out} -P ${SINGLE_PAGE}
                  RESULT_VARIABLE status ERROR_VARIABLE err)
  set(status ${status} PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

inline(${WORK}/page.html ${WORK}/one.html)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the inliner failed: ${err}")
endif()
file(READ ${WORK}/one.html one)
foreach(expected "<style>\n#screen { width: 1px; }\n</style>" "<p>[kept; as is]</p>"
                 "<script>\nwindow.a = 1; // one ; two\n\n</script>" "window.b = '<\\/script><b>';"
                 "window.c = \"\\\\<\\/SCRIPT>\";")
  string(FIND "${one}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the single page lacks [${expected}]:\n${one}")
  endif()
endforeach()
foreach(link "href=\"page.css\"" "src=\"page.js\"" "src=\"record.js\"" "src=\"prog.js\"")
  string(FIND "${one}" "${link}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the single page still links ${link}")
  endif()
endforeach()

# A page of one's own that does not load the program's script.
string(REPLACE "<script async src=\"prog.js\"></script>" "" broken "${links}")
file(WRITE ${WORK}/broken.html ${broken})
inline(${WORK}/broken.html ${WORK}/broken-one.html)
string(REGEX REPLACE "[ \n]+" " " err "${err}")
if(status EQUAL 0 OR NOT err MATCHES "no <script async src=\"prog.js\"></script> to put in place")
  message(FATAL_ERROR "a page without the program's script: status ${status}, said: ${err}")
endif()
if(EXISTS ${WORK}/broken-one.html OR EXISTS ${WORK}/broken-one.html.part)
  message(FATAL_ERROR "a failed page left a file behind")
endif()
message(STATUS "single page: 2 passed, 0 failed")
