#!/usr/bin/env bash
# Dependencies point one way: demo -> engine -> emulated PC -> host libraries.
# Fails, naming the line, when a source includes a layer it must not see.
set -u
root=${1:-.}
cd "$root" || exit 2
status=0
check() {  # folder, forbidden include pattern, why
    local hits
    hits=$(grep -rnE "#include [<\"]($2)" "$1" 2>/dev/null)
    if [ -n "$hits" ]; then
        echo "$3:"; echo "$hits"; status=1
    fi
}
check pc 'SDL|host/|gfx/|wave_demo/' "the emulated PC includes no host, engine or demo header"
check host/headless 'SDL|gfx/|wave_demo/' "the headless host includes no SDL, engine or demo header"
check host/sdl2 'gfx/|wave_demo/' "the window host includes no engine or demo header"
check host/terminal 'SDL|gfx/|wave_demo/' "the terminal console includes no SDL, engine or demo header"
check host/terminal_video 'SDL|gfx/|wave_demo/|host/sdl2/|host/headless/' "the terminal's graphics host sees only the PC's host interface"
check host/web 'SDL|gfx/|wave_demo/|host/sdl2/|host/headless/|host/terminal' "the web host sees only the PC's host interface"
check tools/showcase 'SDL|gfx/|wave_demo/|pc/(machine|host|clock|keyboard|dac|far_heap|trace|input_status|video_bios|dos_files)\.h' \
    "the showcase sees the PC only through pc/dos.h"
check gfx 'SDL|host/|wave_demo/|pc/(machine|host|clock|keyboard|dac|far_heap|trace|input_status|video_bios|dos_files)\.h' \
    "the engine sees the PC only through pc/dos.h"
check wave_demo/wave.cpp 'SDL|host/|pc/' "the demo sees only the engine"
[ $status -eq 0 ] && echo "layering: 1 passed, 0 failed"
exit $status
