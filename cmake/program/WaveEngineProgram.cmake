# wave_add_program(): a program on the engine with everything the bundled ones
# get, from one call, in this tree and in a project that finds the installed
# engine (find_package(WaveEngine) includes this file).
#
#   wave_add_program(<name> SOURCES <file>...
#                    [DATA <file>...]           files the program opens, by their own names
#                    [TITLE <text>]             the page's and the desktop entry's title
#                    [ICON <file.svg>]          the desktop entry's icon
#                    [SUMMARY <line>]           the manual page's and the entry's one line
#                    [OUTPUT_NAME <file>]       the built program's name (default <name>)
#                    [COMMAND <installed name>] (default the built name)
#                    [LIBRARIES <target>...]    more to link
#                    [DESKTOP <file>]           a desktop entry of one's own instead
#                    [PAGE <file.html>] [PAGE_DIR <folder>] [PAGE_FILE <name.html>])
#
# (<name> is the target; the built program, its page and its files are named
# by OUTPUT_NAME.)
#
# Natively: the executable <name> linked with WaveEngine::gfx and ::launch (the
# window, the terminal, --headless, recordings, replay, --help), its DATA
# beside it, its manual page made from its --help (help2man), and install
# rules for the program, its data (share/wave-engine/<name>, where it looks),
# the manual page, a desktop entry and the icon.
# With emscripten (emcmake cmake ...): the program's page in PAGE_DIR (default
# <name>-page/index.html, or PAGE_FILE there), its .js, .wasm and .data beside
# the page's script and style; and <name>.html, the same page as ONE file,
# everything inlined, that a browser opens from disk.
#
# The program's name in its ProgramInfo must be its built name: it names the
# data folder. Inside the engine's tree only the engine's own programs are
# installed (with WAVE_INSTALL), not the examples.

set(WAVE_PROGRAM_MODULE_DIR ${CMAKE_CURRENT_LIST_DIR})
# The page's script and style: web/ in the tree, share/wave-engine/web installed
# (WaveEngineConfig.cmake sets it before including this file).
if(NOT WAVE_PAGE_FILES_DIR)
  get_filename_component(WAVE_PAGE_FILES_DIR ${CMAKE_CURRENT_LIST_DIR}/../../web ABSOLUTE)
endif()

# The video recorder (MP4, MKV: wave-video-recorder.so) beside `target`, where
# the program looks first: the engine's tree builds it, an installed engine has
# it in its libdir. wave_add_program does this; call it for a program made with
# add_executable that records videos.
function(wave_video_module_for target)
  if(TARGET wave_video_recorder)
    add_dependencies(${target} wave_video_recorder)
    set(video_module $<TARGET_FILE:wave_video_recorder>)
  else()
    set(video_module ${WAVE_PROGRAM_MODULE_DIR}/../../wave-engine/modules/wave-video-recorder.so)
    if(NOT EXISTS ${video_module})
      return()
    endif()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${video_module} $<TARGET_FILE_DIR:${target}>/ VERBATIM)
endfunction()

function(wave_add_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg ""
    "TITLE;ICON;SUMMARY;OUTPUT_NAME;COMMAND;DESKTOP;PAGE;PAGE_DIR;PAGE_FILE" "SOURCES;DATA;LIBRARIES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "wave_add_program(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "wave_add_program(${name}): no SOURCES")
  endif()
  if(NOT arg_TITLE)
    set(arg_TITLE ${name})
  endif()
  if(NOT arg_SUMMARY)
    set(arg_SUMMARY "${arg_TITLE}, on the emulated PC")
  endif()
  if(NOT arg_OUTPUT_NAME)
    set(arg_OUTPUT_NAME ${name})
  endif()
  if(NOT arg_COMMAND)
    set(arg_COMMAND ${arg_OUTPUT_NAME})
  endif()
  set(data "")
  foreach(file IN LISTS arg_DATA)
    get_filename_component(file ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "wave_add_program(${name}): no data file ${file}")
    endif()
    list(APPEND data ${file})
  endforeach()
  if(EMSCRIPTEN)
    _wave_program_page(${name})
  else()
    _wave_program_native(${name})
  endif()
endfunction()

# The manual page's line starts small ("fire - a fire ..."); a desktop entry's
# Comment and the page's text, capital.
function(_wave_capitalised out text)
  string(SUBSTRING "${text}" 0 1 first)
  string(SUBSTRING "${text}" 1 -1 rest)
  string(TOUPPER "${first}" first)
  set(${out} "${first}${rest}" PARENT_SCOPE)
endfunction()

# --- Natively ----------------------------------------------------------------

function(_wave_program_native name)
  include(GNUInstallDirs)
  add_executable(${name} ${arg_SOURCES})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${arg_OUTPUT_NAME})
  target_link_libraries(${name} PRIVATE WaveEngine::gfx WaveEngine::launch ${arg_LIBRARIES})
  # The data beside the executable: where the program looks in the build tree.
  foreach(file IN LISTS data)
    get_filename_component(base ${file} NAME)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} $<TARGET_FILE_DIR:${name}>/${base} VERBATIM)
  endforeach()
  wave_video_module_for(${name})

  # Inside the engine's tree the programs go into the Debian package's programs.
  set(component "")
  set(no_install OFF)
  if(CMAKE_PROJECT_NAME STREQUAL "WaveEngine")
    if(NOT WAVE_INSTALL OR NOT PROJECT_NAME STREQUAL "WaveEngine")
      set(no_install ON)
    endif()
    set(component COMPONENT programs)
  endif()

  find_program(HELP2MAN help2man)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${arg_COMMAND}.1.gz)
  if(HELP2MAN AND NOT CMAKE_CROSSCOMPILING)
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -DNAME=${arg_COMMAND}
              "-DSUMMARY=${arg_SUMMARY}" -DVERSION=${WaveEngine_VERSION} -DOUT=${page}
              -P ${WAVE_PROGRAM_MODULE_DIR}/man_page.cmake
      DEPENDS ${name} ${WAVE_PROGRAM_MODULE_DIR}/man_page.cmake
      COMMENT "Manual page of ${arg_COMMAND}" VERBATIM)
    add_custom_target(${name}_man_page ALL DEPENDS ${page})
  else()
    if(NOT HELP2MAN)
      message(STATUS "${name}: help2man not found, so no manual page")
    endif()
    set(page "")
  endif()

  # The desktop entry: one's own, or made from the title and the summary.
  if(arg_DESKTOP)
    get_filename_component(entry ${arg_DESKTOP} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  else()
    set(entry ${CMAKE_CURRENT_BINARY_DIR}/${arg_COMMAND}.desktop)
    set(icon_line "")
    if(arg_ICON)
      set(icon_line "Icon=${arg_COMMAND}\n")
    endif()
    _wave_capitalised(comment "${arg_SUMMARY}")
    file(WRITE ${entry}.in "[Desktop Entry]\nType=Application\nName=${arg_TITLE}\n"
         "Comment=${comment}\nExec=${arg_COMMAND}\n${icon_line}Terminal=false\n"
         "Categories=Game;Amusement;\n")
    configure_file(${entry}.in ${entry} COPYONLY)
  endif()

  if(no_install)
    return()
  endif()
  if(arg_COMMAND STREQUAL arg_OUTPUT_NAME)
    install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} ${component})
  else()
    install(PROGRAMS $<TARGET_FILE:${name}> DESTINATION ${CMAKE_INSTALL_BINDIR}
            RENAME ${arg_COMMAND} ${component})
    # install(PROGRAMS) is not stripped by --strip or CPack as install(TARGETS) is.
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${arg_COMMAND}\")
    endif()" ${component})
  endif()
  if(data)
    install(FILES ${data} DESTINATION ${CMAKE_INSTALL_DATADIR}/wave-engine/${arg_OUTPUT_NAME} ${component})
  endif()
  if(page)
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 ${component})
  endif()
  install(FILES ${entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
          RENAME ${arg_COMMAND}.desktop ${component})
  if(arg_ICON)
    get_filename_component(icon ${arg_ICON} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(extension ${icon} LAST_EXT)
    if(extension STREQUAL ".svg")
      set(size scalable)
    else()
      set(size 256x256)
    endif()
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
            RENAME ${arg_COMMAND}${extension} ${component})
  endif()
endfunction()

# --- In a web page (emscripten) ------------------------------------------------

# Text as it reads in HTML: & < > " written as entities.
function(_wave_html_text out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(_wave_program_page name)
  if(NOT arg_PAGE_DIR)
    set(arg_PAGE_DIR ${CMAKE_CURRENT_BINARY_DIR}/${arg_OUTPUT_NAME}-page)
  endif()
  if(NOT arg_PAGE_FILE)
    set(arg_PAGE_FILE index.html)
  endif()
  # The program compiled once, linked twice: beside its files, and as one script.
  add_library(${name}_objects OBJECT ${arg_SOURCES})
  target_link_libraries(${name}_objects PUBLIC WaveEngine::gfx WaveEngine::launch ${arg_LIBRARIES})

  add_executable(${name}_web $<TARGET_OBJECTS:${name}_objects>)
  target_link_libraries(${name}_web PRIVATE WaveEngine::gfx WaveEngine::launch ${arg_LIBRARIES})
  set_target_properties(${name}_web PROPERTIES OUTPUT_NAME ${arg_OUTPUT_NAME} SUFFIX .js
                        RUNTIME_OUTPUT_DIRECTORY ${arg_PAGE_DIR})
  add_executable(${name}_single $<TARGET_OBJECTS:${name}_objects>)
  target_link_libraries(${name}_single PRIVATE WaveEngine::gfx WaveEngine::launch ${arg_LIBRARIES})
  set_target_properties(${name}_single PROPERTIES OUTPUT_NAME ${arg_OUTPUT_NAME} SUFFIX .js
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${name}-single)
  # Inlined, the wasm travels as base64 in the script and the data inside the
  # wasm: nothing is fetched, so the file opens from file:// too.
  target_link_options(${name}_single PRIVATE -sSINGLE_FILE=1)
  foreach(file IN LISTS data)
    get_filename_component(base ${file} NAME)
    target_link_options(${name}_web PRIVATE "--preload-file=${file}@/${base}")
    target_link_options(${name}_single PRIVATE "--embed-file=${file}@/${base}")
  endforeach()
  set_property(TARGET ${name}_web ${name}_single APPEND PROPERTY LINK_DEPENDS ${data})

  # The page: one's own, or the plain one with the title.
  set(html ${arg_PAGE_DIR}/${arg_PAGE_FILE})
  if(arg_PAGE)
    get_filename_component(source ${arg_PAGE} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    configure_file(${source} ${html} COPYONLY)
  else()
    set(WAVE_PAGE_NAME ${arg_OUTPUT_NAME})
    _wave_html_text(WAVE_PAGE_TITLE "${arg_TITLE}")
    _wave_capitalised(summary "${arg_SUMMARY}")
    _wave_html_text(WAVE_PAGE_SUMMARY "${summary}")
    configure_file(${WAVE_PROGRAM_MODULE_DIR}/program.html.in ${html} @ONLY)
  endif()
  foreach(file page.js webm_duration.js record.js run_keys.js page_sound.js page.css)
    configure_file(${WAVE_PAGE_FILES_DIR}/${file} ${arg_PAGE_DIR}/${file} COPYONLY)
  endforeach()

  set(single ${CMAKE_CURRENT_BINARY_DIR}/${arg_OUTPUT_NAME}.html)
  add_custom_command(
    OUTPUT ${single}
    COMMAND ${CMAKE_COMMAND} -DPAGE=${html} -DSCRIPT=$<TARGET_FILE:${name}_single>
            -DFILES=${WAVE_PAGE_FILES_DIR} -DOUT=${single}
            -P ${WAVE_PROGRAM_MODULE_DIR}/single_page.cmake
    DEPENDS ${name}_single ${html} ${WAVE_PROGRAM_MODULE_DIR}/single_page.cmake
            ${WAVE_PAGE_FILES_DIR}/page.js ${WAVE_PAGE_FILES_DIR}/webm_duration.js
            ${WAVE_PAGE_FILES_DIR}/record.js ${WAVE_PAGE_FILES_DIR}/run_keys.js
            ${WAVE_PAGE_FILES_DIR}/page_sound.js
            ${WAVE_PAGE_FILES_DIR}/page.css
    COMMENT "${arg_OUTPUT_NAME}.html: the page as one file" VERBATIM)
  add_custom_target(${name}_single_page ALL DEPENDS ${single})
endfunction()
