# Installing the engine: libraries with their public headers, the programs and
# their data, a CMake package (find_package(WaveEngine CONFIG) gives
# WaveEngine::gfx, ::pc, ::host_headless, ::host_terminal, ::host_sdl2), a
# pkg-config file, and a Debian package through CPack.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(wave_libraries wave_pc wave_machine wave_host_terminal wave_host_headless wave_gfx)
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
write_basic_package_version_file(${PROJECT_BINARY_DIR}/WaveEngineConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/WaveEngineConfig.cmake ${PROJECT_BINARY_DIR}/WaveEngineConfigVersion.cmake
        DESTINATION ${package_dir} COMPONENT development)

configure_file(${PROJECT_SOURCE_DIR}/cmake/wave-engine.pc.in ${PROJECT_BINARY_DIR}/wave-engine.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/wave-engine.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT development)

# The programs install themselves and their data (wave_demo/, gallery/); the showcase here.
if(TARGET pc_showcase)
  install(TARGETS pc_showcase RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
endif()

# cpack -G DEB: one package with everything, its dependencies found by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME wave-engine)
set(CPACK_PACKAGE_VENDOR "The wave engine developers")
set(CPACK_PACKAGE_CONTACT "wave-engine developers <wave-engine@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-dev, libpng-dev")  # for the static libraries' users
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
