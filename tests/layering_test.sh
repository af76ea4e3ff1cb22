#!/usr/bin/env bash
# Dependencies point one way: demo -> engine -> emulated PC -> host libraries.
# Fails, naming the line, when a source includes a layer it must not see. The
# build already keeps each layer's consumers to its public headers; this holds
# each layer's own sources to the layers below it. `#include` is matched however
# it is spaced ("#  include", "# include <...>").
set -u
root=${1:-.}
cd "$root" || exit 2
status=0
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]'
after_location=':[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]'  # grep -n's "file:line:" first
# Names are matched in any case: <sdl.h> is SDL's too.
check() {  # folder or file, forbidden include pattern, why
    local hits
    hits=$(grep -rniHE "$include($2)" "$1" 2>/dev/null)
    if [ -n "$hits" ]; then
        echo "$3:"; echo "$hits"; status=1
    fi
}
# What a program on the machine may include of it: the program interface.
program_interface='pc/(dos|far_ptr|guest_memory|mouse_driver|regs|video_frame)\.h[">]'
check_program() {  # folder, why
    local hits
    hits=$(grep -rnE "$include(SDL|host/|pc/)" "$1" 2>/dev/null | grep -vE "$after_location$program_interface")
    if [ -n "$hits" ]; then
        echo "$2:"; echo "$hits"; status=1
    fi
}
# The matcher itself: an include spaced oddly is still an include.
fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT
printf '%s\n' '#  include  "pc/machine.h"' ' # include <pc/host.h>' '#include "pc/dos.h"' > "$fixture/odd.cpp"
if [ "$(grep -cE "$include(pc/)" "$fixture/odd.cpp")" != 3 ] ||
   [ "$(grep -nE "$include(SDL|host/|pc/)" "$fixture/odd.cpp" | sed 's/^/odd.cpp:/' | grep -cvE "$after_location$program_interface")" != 2 ]; then
    echo "the include matcher misses oddly spaced includes"; status=1
fi

check pc 'SDL|host/|gfx/|wave_demo/' "the emulated PC includes no host, engine or demo header"
check host/headless 'SDL|gfx/|wave_demo/' "the headless host includes no SDL, engine or demo header"
check host/sdl2 'gfx/|wave_demo/' "the window host includes no engine or demo header"
check host/terminal 'SDL|gfx/|wave_demo/' "the terminal console includes no SDL, engine or demo header"
check host/blame 'SDL|gfx/|wave_demo/|host/(launch|capture|sdl2|headless|terminal|files|web)' \
    "the blame's names include the PC alone"
# wave_launch_core needs no SDL and no libchafa: of the launcher's sources only
# wave_launch's own (host/launch/CMakeLists.txt) see the window and the terminal.
for f in host/launch/*.cpp host/launch/*.h; do
    case "$f" in host/launch/run_program.cpp | host/launch/stages.cpp) continue ;; esac
    check "$f" 'SDL|host/sdl2/|host/terminal_video/|gfx/|wave_demo/' \
        "the launcher's core includes no window, terminal graphics, engine or demo header"
done
check host/launch 'SDL|gfx/|wave_demo/' "the launcher includes no SDL, engine or demo header"
check host/capture 'SDL|gfx/|wave_demo/|host/launch/|host/sdl2/' "what is written about a run includes no SDL, launcher, engine or demo header"
check tools/pcxtool 'wave_demo/|gallery/|host/sdl2/' "pcxtool stands on the engine and the headless machine only"
check tools/diff 'SDL|gfx/|pc/|wave_demo/|gallery/|host/(launch|capture|headless|sdl2|terminal|web)' \
    "wave-engine diff runs the programs and reads what they wrote; it links none of the machine"
check host/terminal_video 'SDL|gfx/|wave_demo/|host/sdl2/|host/headless/' "the terminal's graphics host sees only the PC's host interface"
# Of the terminal's headers the page takes only notes.h, whose notes it says on its status line.
check host/web 'SDL|gfx/|wave_demo/|host/sdl2/|host/headless/|host/terminal/(console_output|raw_terminal|terminal_input)|host/terminal_video' \
    "the web host sees only the PC's host interface"
check tools/showcase 'SDL|gfx/|wave_demo/|pc/(machine|host|clock|keyboard|dac|far_heap|trace|input_status|video_bios|dos_files)\.h' \
    "the showcase sees the PC only through its program interface"
check_program gfx "the engine sees the PC only through its program interface"
check wave_demo/wave.cpp 'SDL|host/|pc/' "the demo sees only the engine"
check gallery/scenes 'SDL|host/|pc/(machine|host|clock|keyboard|dac|far_heap|trace|input_status|video_bios|dos_files)\.h' \
    "the gallery's scenes see the engine and pc/dos.h only"
for f in gallery/*.cpp gallery/*.h; do
    case "$f" in gallery/main.cpp) continue ;; esac  # the entry point
    check "$f" 'SDL|host/|pc/(machine|host|clock|keyboard|dac|far_heap|trace|input_status|video_bios|dos_files)\.h' \
        "the gallery sees the engine and pc/dos.h only"
done

# Each layer its namespace: the hosts are namespace host, pc is the emulated PC.
# In host/ a namespace pc block only declares the PC's types ("class Machine;")
# or keeps a host's old name (a [[deprecated]] alias, constant or forwarding
# function, to the end of its statement or body); nothing else is defined there.
pc_in_host() {  # files...: "file:line: text" of each line defining something in namespace pc
    awk '
        FNR == 1 { inside = 0; old = 0; body = 0 }
        /^[[:space:]]*namespace[[:space:]]+pc([[:space:]]*\{|::)/ { inside = 1; next }
        !inside { next }
        /^}[[:space:]]*\/\/[[:space:]]*namespace[[:space:]]+pc/ { inside = 0; next }
        /^template <typename\.\.\. Args>$/ || /\[\[deprecated/ { old = 1 }
        old {
            if (/\{$/) body = 1
            if ((body && /^}$/) || (!body && /;$/)) { old = 0; body = 0 }
            next
        }
        !/^[[:space:]]*$/ && !/^[[:space:]]*\/\// && !/^(class|struct) [A-Za-z_0-9]+;$/ {
            print FILENAME ":" FNR ": " $0
        }' "$@"
}
printf '%s\n' 'namespace pc {' 'class Machine;' '}  // namespace pc' 'namespace pc {' \
    'using Old [[deprecated("now host::Old")]] = host::Old;' 'template <typename... Args>' \
    '[[deprecated("now host::f")]] auto f(Args&&... args)' '    -> decltype(host::f(args...)) {' \
    '    return host::f(args...);' '}' 'struct Mine {};' '}  // namespace pc' > "$fixture/names.h"
if [ "$(pc_in_host "$fixture/names.h")" != "$fixture/names.h:11: struct Mine {};" ]; then
    echo "the namespace check misses a definition in namespace pc, or sees one where there is none"; status=1
fi
hits=$(pc_in_host $(find host -name '*.h' -o -name '*.cpp'))
if [ -n "$hits" ]; then
    echo "the hosts define nothing in namespace pc (their namespace is host):"; echo "$hits"; status=1
fi

[ $status -eq 0 ] && echo "layering: 1 passed, 0 failed"
exit $status
