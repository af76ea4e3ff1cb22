# cmake -DPAGE=<page.html> -DSCRIPT=<program.js built with -sSINGLE_FILE>
#       -DFILES=<folder of page.js, webm_duration.js, record.js, page.css> -DOUT=<one.html> -P single_page.cmake
#
# The page as one file: its style sheet, its scripts and the program's script
# (the wasm and the data inside it) written into the page in place of the
# links to them, so a browser opens it from disk with nothing beside it.
file(READ ${PAGE} page)
get_filename_component(program ${SCRIPT} NAME)

# Text inside <script> ends at the first "</script", in any case; in a script
# it means the same written "<\/script".
function(inline_script file out)
  file(READ ${file} text)
  string(REGEX REPLACE "</([Ss][Cc][Rr][Ii][Pp][Tt])" "<\\\\/\\1" text "${text}")
  set(${out} "<script>\n${text}\n</script>" PARENT_SCOPE)
endfunction()

function(replace_once what with)
  string(FIND "${page}" "${what}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE}: no ${what} to put in place")
  endif()
  string(LENGTH "${what}" length)
  string(SUBSTRING "${page}" 0 ${at} before)
  math(EXPR after_at "${at} + ${length}")
  string(SUBSTRING "${page}" ${after_at} -1 after)
  set(page "${before}${with}${after}" PARENT_SCOPE)
endfunction()

file(READ ${FILES}/page.css style)
replace_once("<link rel=\"stylesheet\" href=\"page.css\">" "<style>\n${style}</style>")
inline_script(${FILES}/page.js script)
replace_once("<script src=\"page.js\"></script>" "${script}")
# The page's optional scripts, each where the page links it (a page made
# before one of them was written links none of it).
foreach(optional webm_duration.js run_keys.js page_sound.js)
  string(FIND "${page}" "<script src=\"${optional}\"></script>" linked)
  if(NOT linked EQUAL -1)
    inline_script(${FILES}/${optional} script)
    replace_once("<script src=\"${optional}\"></script>" "${script}")
  endif()
endforeach()
inline_script(${FILES}/record.js script)
replace_once("<script src=\"record.js\"></script>" "${script}")
# The program's script last, as the page's async one ran after the others.
inline_script(${SCRIPT} script)
replace_once("<script async src=\"${program}\"></script>" "${script}")
# Written whole under another name first, so a failed build leaves no half page.
file(WRITE ${OUT}.part "${page}")
file(RENAME ${OUT}.part ${OUT})
