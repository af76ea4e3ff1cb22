# Only targets that link the SDL host may see SDL's headers. SDL's headers sit in
# a folder of their own (/usr/include/SDL2), so a target that does not add it to
# its include path cannot include <SDL.h>; the layering test in tests/ also
# checks the sources.
function(wave_link_sdl target)
  find_package(SDL2 REQUIRED)
  target_link_libraries(${target} PRIVATE SDL2::SDL2)
endfunction()
