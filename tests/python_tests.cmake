# Python tests (unittest, Debian's /usr/bin/python3 with python3-pil) found by
# the unittest loader at configure time: each test method becomes a ctest
# entry <PREFIX>.<method without test_>, run alone so that ctest runs them in
# parallel. A method added to a file runs without being named here; the
# listing is made again when a test file or a support module changes.
#
#   wave_add_python_tests(<file.py> PREFIX <name> [CLASS <TestCase>]
#                         [LABELS <label>...] [TIMEOUT <s>] [RUN_SERIAL]
#                         [SKIP_RETURN_CODE <n>] [ENVIRONMENT <var=value>...]
#                         [ARGS <argument>...])
#
# Each runs with SDL_AUDIODRIVER=dummy (its ENVIRONMENT may say otherwise).
# CLASS keeps the tests of one TestCase class (a file that runs one table of
# cases against several hosts has a class for each). ARGS come before the
# test's name on its command line, for a file that takes arguments of its own.
set(WAVE_PYTHON /usr/bin/python3)
set(wave_python_lister ${CMAKE_CURRENT_LIST_DIR}/support/list_tests.py)
file(GLOB wave_python_support CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/support/*.py)

function(wave_add_python_tests file)
  cmake_parse_arguments(PARSE_ARGV 1 arg "RUN_SERIAL" "PREFIX;CLASS;TIMEOUT;SKIP_RETURN_CODE"
                        "LABELS;ENVIRONMENT;ARGS")
  if(NOT arg_PREFIX)
    message(FATAL_ERROR "wave_add_python_tests(${file}): PREFIX is missing")
  endif()
  get_filename_component(path ${file} ABSOLUTE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path} ${wave_python_support})
  execute_process(COMMAND ${WAVE_PYTHON} ${wave_python_lister} ${path}
                  RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE why)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot list the tests of ${path}:\n${why}")
  endif()
  string(REPLACE "\n" ";" ids "${listing}")
  set(found 0)
  foreach(id IN LISTS ids)
    if(NOT id MATCHES "^[^.]+\\.([^.]+)\\.test_(.+)$")
      continue()
    endif()
    set(class ${CMAKE_MATCH_1})
    set(case ${CMAKE_MATCH_2})
    if(arg_CLASS AND NOT class STREQUAL arg_CLASS)
      continue()
    endif()
    set(name ${arg_PREFIX}.${case})
    add_test(NAME ${name} COMMAND ${WAVE_PYTHON} ${path} ${arg_ARGS} -v ${class}.test_${case})
    set(timeout ${arg_TIMEOUT})
    if(NOT timeout)
      set(timeout 120)
    endif()
    set(serial FALSE)
    if(arg_RUN_SERIAL)
      set(serial TRUE)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} RUN_SERIAL ${serial})
    if(arg_LABELS)
      set_tests_properties(${name} PROPERTIES LABELS "${arg_LABELS}")
    endif()
    if(DEFINED arg_SKIP_RETURN_CODE)
      set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE ${arg_SKIP_RETURN_CODE})
    endif()
    # The programs play their sound by default: on SDL's dummy device here, so
    # a test's run neither sounds nor says there is no device (a test of the
    # sound itself asks for the driver it wants).
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;${arg_ENVIRONMENT}")
    math(EXPR found "${found} + 1")
  endforeach()
  if(found EQUAL 0)
    message(FATAL_ERROR "${path} has no tests ${arg_CLASS}")
  endif()
endfunction()
