# Installing the engine: libraries with their public headers, the programs and
# their data, a CMake package (find_package(WaveEngine CONFIG) gives
# WaveEngine::gfx, ::pc, ::host_headless, ::host_terminal, ::host_sdl2), a
# pkg-config file, and a Debian package through CPack.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(wave_libraries wave_pc wave_machine wave_files wave_host_terminal wave_host_headless wave_gfx)
set_target_properties(wave_files PROPERTIES EXPORT_NAME files OUTPUT_NAME wave_files)
set_target_properties(wave_pc PROPERTIES EXPORT_NAME pc OUTPUT_NAME wave_pc)
set_target_properties(wave_machine PROPERTIES EXPORT_NAME machine)
set_target_properties(wave_host_terminal PROPERTIES EXPORT_NAME host_terminal OUTPUT_NAME wave_host_terminal)
set_target_properties(wave_host_headless PROPERTIES EXPORT_NAME host_headless OUTPUT_NAME wave_host_headless)
set_target_properties(wave_gfx PROPERTIES EXPORT_NAME gfx OUTPUT_NAME wave_gfx)
set_target_properties(wave_host_terminal_video PROPERTIES EXPORT_NAME host_terminal_video OUTPUT_NAME wave_host_terminal_video)
set_target_properties(wave_capture PROPERTIES EXPORT_NAME capture OUTPUT_NAME wave_capture)
set_target_properties(wave_runner PROPERTIES EXPORT_NAME runner OUTPUT_NAME wave_runner)
set_target_properties(wave_launch_core PROPERTIES EXPORT_NAME launch_core OUTPUT_NAME wave_launch_core)
list(APPEND wave_libraries wave_host_terminal_video wave_capture wave_runner wave_launch_core)
if(TARGET wave_blame)
  set_target_properties(wave_blame PROPERTIES EXPORT_NAME blame OUTPUT_NAME wave_blame)
  list(APPEND wave_libraries wave_blame)
endif()
if(TARGET wave_host_sdl2)
  list(APPEND wave_libraries wave_host_sdl2 wave_launch)
  set_target_properties(wave_host_sdl2 PROPERTIES EXPORT_NAME host_sdl2 OUTPUT_NAME wave_host_sdl2)
  set_target_properties(wave_launch PROPERTIES EXPORT_NAME launch OUTPUT_NAME wave_launch)
endif()
install(TARGETS ${wave_libraries} EXPORT WaveEngineTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/WaveEngine)
install(EXPORT WaveEngineTargets NAMESPACE WaveEngine:: DESTINATION ${package_dir} COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/WaveEngineConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/WaveEngineConfig.cmake INSTALL_DESTINATION ${package_dir})
# Of no one width: the same package gives the 32-bit engine of the page
# (WaveEngineWebTargets.cmake) to a project configured with emscripten.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/WaveEngineConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${PROJECT_BINARY_DIR}/WaveEngineConfig.cmake ${PROJECT_BINARY_DIR}/WaveEngineConfigVersion.cmake
        DESTINATION ${package_dir} COMPONENT development)
# wave_add_program() and what it uses: the manual page's and the single page's
# scripts, the plain page, and the pages' script and style.
set(program_module_dir ${PROJECT_SOURCE_DIR}/cmake/program)
install(FILES ${program_module_dir}/WaveEngineProgram.cmake ${program_module_dir}/man_page.cmake
              ${program_module_dir}/single_page.cmake ${program_module_dir}/program.html.in
        DESTINATION ${package_dir} COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/web/page.js ${PROJECT_SOURCE_DIR}/web/webm_duration.js
              ${PROJECT_SOURCE_DIR}/web/record.js ${PROJECT_SOURCE_DIR}/web/run_keys.js
              ${PROJECT_SOURCE_DIR}/web/page_sound.js
              ${PROJECT_SOURCE_DIR}/web/page.css
        DESTINATION ${CMAKE_INSTALL_DATADIR}/wave-engine/web COMPONENT development)
# The engine's libraries for the page, from the web build where it was made
# (scripts/build-web.sh): another project builds its pages with emscripten
# against them (cmake/install_web.cmake).
set(WAVE_WEB_BUILD_DIR ${PROJECT_SOURCE_DIR}/build/web CACHE PATH
    "The web build whose libraries are installed beside these (where it exists)")
# (A DESTDIR, as CPack's, reaches that install through the environment.)
install(CODE "if(EXISTS \"${WAVE_WEB_BUILD_DIR}/cmake_install.cmake\")
    execute_process(COMMAND \"${CMAKE_COMMAND}\" --install \"${WAVE_WEB_BUILD_DIR}\"
                            --prefix \"\${CMAKE_INSTALL_PREFIX}\" --component web
                    RESULT_VARIABLE status OUTPUT_QUIET)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR \"the web build's libraries could not be installed (\${status})\")
    endif()
  endif()" COMPONENT development)
# lintian reads archives as ELF ones: WebAssembly objects have no code sections it knows.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/wave-engine-dev.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME wave-engine-dev COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/wave-engine.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME wave-engine COMPONENT programs)

# pkg-config: the prefix is found from the file's own place, so the file holds
# wherever the tree is installed (cmake --install --prefix DIR, the .deb).
file(RELATIVE_PATH pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
set(pc_prefix "\${pcfiledir}/${pc_to_prefix}")
# The PC reads gzip-packed fonts where zlib was found: its static library then needs -lz.
get_target_property(pc_links wave_pc LINK_LIBRARIES)
set(pc_more_libs "")
if("ZLIB::ZLIB" IN_LIST pc_links)
  set(pc_more_libs " -lz")
endif()
# The FM card's synthesiser, where libadplug was found.
if(ADPLUG_LIBRARY AND "${ADPLUG_LIBRARY}" IN_LIST pc_links)
  string(APPEND pc_more_libs " -ladplug")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/wave-engine.pc.in ${PROJECT_BINARY_DIR}/wave-engine.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/wave-engine.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT development)

# The programs, under names of their own; their data (installed by wave_demo/
# and gallery/) stays in share/wave-engine/<build name>, where each looks.
set(wave_programs "")
function(wave_install_program target name summary)
  if(NOT TARGET ${target})
    return()
  endif()
  install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${name}
          COMPONENT programs)
  # install(PROGRAMS) is not stripped by --strip or CPack as install(TARGETS) is.
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${name}\")
  endif()" COMPONENT programs)
  set(wave_programs ${wave_programs} ${target} ${name} "${summary}" PARENT_SCOPE)
endfunction()
# The video recorder the programs load on their first MP4 or MKV (video_module.h).
if(TARGET wave_video_recorder)
  # Two folders down: CPack adds an ldconfig call for a shared object one below lib/.
  install(TARGETS wave_video_recorder LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/wave-engine/modules
          COMPONENT programs)
  # Stripped though the programs are not: blame names the program's own lines, never the recorder's.
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/wave-engine/modules/wave-video-recorder.so\")"
          COMPONENT programs)
endif()
# (The demo and the gallery install themselves: wave_add_program.)
wave_install_program(pc_showcase wave-showcase "a tour of the emulated PC: text, keys, mode 13h, the DAC")
if(TARGET pcxtool)  # installed by tools/pcxtool under its own name
  list(APPEND wave_programs pcxtool pcxtool "make pictures into PCX files the wave engine loads, and inspect them")
endif()
if(TARGET wave_engine_tool)  # installed by tools/diff as wave-engine
  list(APPEND wave_programs wave_engine_tool wave-engine "where two runs of programs on the wave engine part")
endif()
add_subdirectory(${PROJECT_SOURCE_DIR}/packaging ${PROJECT_BINARY_DIR}/packaging)

# cpack -G DEB: wave-engine (the programs, their data, manual pages, desktop
# entries) and wave-engine-dev (the libraries, headers, CMake and pkg-config
# files, the manual). The programs' Depends come from dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME wave-engine)
set(CPACK_PACKAGE_VENDOR "The wave engine developers")
set(CPACK_PACKAGE_CONTACT "The wave engine developers <wave-engine@example.invalid>")
# Each package's first description line is its own summary, not the project's.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Not stripped: the programs keep their line tables, with which a blame run
# (--blame) names the routine and line that wrote each pixel.
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME wave-engine)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SHLIBDEPS ON)
# The inspector writes with the monospace face fontconfig finds (its own 8 x 8
# letters without one): DejaVu, or whatever font fontconfig is installed with.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "fonts-dejavu-core | fontconfig-config")
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "Wave demo and gallery of a graphics engine on an emulated 16-bit PC
A 320 x 200 x 256-colour graphics engine of the DOS era and the wave demo on
it, run on a small emulated PC shown in a window, in the terminal or without
a display. The package holds wave-demo (a picture redrawn as a sine wave),
wave-gallery (every effect of the engine, scene by scene), wave-showcase and
pcxtool, which makes a PNG or JPEG into a picture the engine loads.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME wave-engine-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# What the CMake package's find_dependency() calls and the static libraries' users need.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "libsdl2-dev, libpng-dev, zlib1g-dev, libx11-dev, libcli11-dev, libgif-dev, libchafa-dev, libavformat-dev, libavcodec-dev, libswscale-dev, libavutil-dev, libadplug-dev, libsdl2-ttf-dev, libfontconfig-dev, libdw-dev, pkg-config")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "Libraries, headers and manual of the wave graphics engine
A 320 x 200 x 256-colour graphics engine of the DOS era on a small emulated
PC: its static libraries and headers, a CMake package (find_package
WaveEngine) and a pkg-config file (wave-engine), and the manual of every
routine of the engine and of the PC's program interface, with pictures of
each effect.")
include(CPack)
