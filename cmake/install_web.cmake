# The web build's share of the installed engine: its libraries, compiled to
# WebAssembly, in lib/wave-engine/web (beside the native ones of the same
# names), and WaveEngineWebTargets.cmake, which WaveEngineConfig.cmake reads in
# a project configured with emscripten. WaveEngine::launch there is the page's
# run_program(); the headers are the native build's. Installed by the native
# install (cmake/install.cmake), component web.
include(GNUInstallDirs)
set(web_libraries wave_pc wave_machine wave_runner wave_page_scripts wave_page_pictures wave_host_web wave_launch_web wave_gfx)
foreach(pair wave_pc:pc wave_machine:machine wave_runner:runner wave_page_scripts:page_scripts wave_page_pictures:page_pictures
             wave_host_web:host_web
             wave_launch_web:launch wave_gfx:gfx)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 target)
  list(GET pair 1 name)
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
endforeach()
install(TARGETS ${web_libraries} EXPORT WaveEngineWebTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}/wave-engine/web COMPONENT web)
install(EXPORT WaveEngineWebTargets NAMESPACE WaveEngine::
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/WaveEngine COMPONENT web)
# The one header of the page's host a program may include.
install(FILES ${PROJECT_SOURCE_DIR}/host/web/run_in_page.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/wave-engine/host_web/host/web COMPONENT web)
