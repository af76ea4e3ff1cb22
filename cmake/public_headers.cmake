# Each layer shows the code that links it its public headers and nothing else.
# They are linked into a folder of the layer's own in the build tree (and
# installed into one under the prefix), and that folder is the only include
# folder the layer passes on: code that links the engine can include
# "pc/dos.h" but not "pc/machine.h", and nothing but the window host sees SDL.
include(GNUInstallDirs)

# wave_public_headers(<target> <layer> [NOT_INSTALLED] <header>...): headers as
# paths from the project root ("pc/dos.h"), kept at those paths so includes
# read the same inside the tree and out of it. NOT_INSTALLED: a program's own
# headers, seen by its tests in the tree but no library's.
function(wave_public_headers target layer)
  set(dir ${PROJECT_BINARY_DIR}/include/${layer})
  set(headers ${ARGN})
  set(installed ON)
  if(headers AND "${ARGV2}" STREQUAL "NOT_INSTALLED")
    list(POP_FRONT headers)
    set(installed OFF)
  endif()
  foreach(header IN LISTS headers)
    set(source ${PROJECT_SOURCE_DIR}/${header})
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "${target}: public header ${header} does not exist")
    endif()
    get_filename_component(folder ${header} DIRECTORY)
    file(MAKE_DIRECTORY ${dir}/${folder})
    file(CREATE_LINK ${source} ${dir}/${header} SYMBOLIC)
    if(installed)
      install(FILES ${source} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/wave-engine/${layer}/${folder}
              COMPONENT development)
    endif()
  endforeach()
  if(installed)
    target_include_directories(${target} INTERFACE
      $<BUILD_INTERFACE:${dir}>
      $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/wave-engine/${layer}>)
  else()
    target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${dir}>)
  endif()
endfunction()

# wave_header_closure(<out-var> <header>...): the headers given and every
# project header they include, directly or not ("pc/dos.h" and what it needs).
function(wave_header_closure out)
  set(todo ${ARGN})
  set(found "")
  while(todo)
    list(POP_FRONT todo header)
    if(header IN_LIST found OR NOT EXISTS ${PROJECT_SOURCE_DIR}/${header})
      continue()
    endif()
    list(APPEND found ${header})
    # An include added later changes the set: configure again when these change.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${header})
    file(STRINGS ${PROJECT_SOURCE_DIR}/${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
      list(APPEND todo ${included})
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
