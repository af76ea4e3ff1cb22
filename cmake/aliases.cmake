# The names another project uses, the same whether it finds the installed
# engine (find_package) or builds this tree inside its own (add_subdirectory,
# FetchContent): WaveEngine::gfx, ::pc, ::machine, ::host_headless, ...
foreach(pair wave_pc:pc wave_machine:machine wave_gfx:gfx wave_host_headless:host_headless
             wave_host_terminal:host_terminal wave_host_terminal_video:host_terminal_video
             wave_capture:capture wave_launch_core:launch_core wave_host_sdl2:host_sdl2 wave_launch:launch
             wave_launch_web:launch)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 target)
  list(GET pair 1 name)
  if(TARGET ${target})
    add_library(WaveEngine::${name} ALIAS ${target})
  endif()
endforeach()
