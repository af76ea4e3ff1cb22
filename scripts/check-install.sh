#!/usr/bin/env bash
# The engine as another project gets it: installed into a fresh prefix, the
# examples configured with nothing but find_package(WaveEngine) and
# wave_add_program, run headless and installed with their manual pages and
# desktop entries; where emscripten is found, the fire built for the web too,
# its single .html opened from disk by headless chromium and checked against
# the native run's frames; a program built with nothing but pkg-config; then
# the Debian packages built, checked by lintian, unpacked, and the same again
# against what they hold, their programs run from another folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A program on the engine built with pkg-config alone: it links every loader
# and effect (so the file names all the libraries they need) and runs the
# numeric routines, which need no machine.
cat >"$work/consumer.cpp" <<'CPP'
#include <cstdio>

#include "gfx/gfx.h"

int main() {
    // Taken, not called: the link needs the loaders, the effects and the PC beneath them.
    int16_t (*volatile loader)(const char*) = gfx::pcx;
    void (*volatile effects[])() = {gfx::move_firebasso, gfx::InitTables, gfx::stelle, gfx::set_vga_mode};
    std::printf("%d %d\n", gfx::float2fixed(200.0f), gfx::divris(-1, 10));
    return loader == nullptr || effects[0] == nullptr;
}
CPP
build_with_pkg_config() {  # the folder that holds wave-engine.pc, the program to write
    local flags
    flags=$(PKG_CONFIG_PATH="$1" pkg-config --cflags --libs wave-engine)
    # shellcheck disable=SC2086
    c++ -std=c++20 "$work/consumer.cpp" -o "$2" $flags
    [ "$("$2")" = "-14536 6553" ] || { echo "pkg-config: the consumer from $1 printed $("$2")"; exit 1; }
}
examples_against() {  # the prefix to build against, a name for the build folders
    for example in fire sprite; do
        local build="$work/$2-$example" staged="$work/$2-$example-installed"
        cmake -S "examples/$example" -B "$build" -G Ninja -DCMAKE_PREFIX_PATH="$1" >/dev/null
        cmake --build "$build" >/dev/null
        "$build/$example" --headless --seconds 2 </dev/null >/dev/null
        # What wave_add_program gave it, installed where a person's program goes.
        cmake --install "$build" --prefix "$staged" >/dev/null
        [ -x "$staged/bin/$example" ] || { echo "$example: not installed into bin/"; exit 1; }
        zcat "$staged/share/man/man1/$example.1.gz" | grep -q 'fB\\-\\-headless' ||
            { echo "$example: no manual page of its options"; exit 1; }
        grep -q "^Exec=$example$" "$staged/share/applications/$example.desktop" ||
            { echo "$example: no desktop entry that starts it"; exit 1; }
    done
    pages_against "$1" "$2"
}

# Where emscripten is found: the guide's fire as a page against the same
# engine, and its single file opened from disk with the native fire's frames.
have_emscripten() { command -v emcmake >/dev/null && [ -f /usr/bin/chromium ]; }
pages_against() {  # the prefix to build against, a name for the build folders
    have_emscripten || return 0
    local web="$work/$2-fire-web"
    NODE_PATH=${NODE_PATH:-/usr/share/nodejs} emcmake cmake -S examples/fire -B "$web" -G Ninja \
        -DCMAKE_PREFIX_PATH="$1" -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=BOTH >/dev/null
    NODE_PATH=${NODE_PATH:-/usr/share/nodejs} cmake --build "$web" >/dev/null
    for file in fire-page/index.html fire-page/fire.js fire-page/fire.wasm fire-page/page.js fire-page/webm_duration.js fire.html; do
        [ -s "$web/$file" ] || { echo "page: no $file from wave_add_program"; exit 1; }
    done
    WAVE_SINGLE_PAGE="$web/fire.html" WAVE_NATIVE_PROGRAM="$work/$2-fire/fire" WAVE_PAGE_FOLDER="$web/fire-page" \
        /usr/bin/python3 tests/web/test_program_page.py
    echo "page: the fire's page and its single file built against $2; both show the native frames"
}

# The manual: Doxygen again over what the build documented, any warning an error.
(cat build/release/docs/Doxyfile
 echo "WARN_AS_ERROR = YES"
 echo "WARN_LOGFILE ="
 echo "OUTPUT_DIRECTORY = $work/manual") | doxygen - >/dev/null
echo "manual: built without a warning; every effect's page has its picture (checked as it was built)"

# The web build's libraries go in with the native ones (cmake/install.cmake).
if have_emscripten; then ./scripts/build-web.sh >/dev/null; fi
cmake --install build/release --prefix "$work/prefix" >/dev/null
if have_emscripten && [ ! -f "$work/prefix/lib/cmake/WaveEngine/WaveEngineWebTargets.cmake" ]; then
    echo "install: emscripten is here, but the engine went in without its libraries for the page"
    exit 1
fi
examples_against "$work/prefix" prefix
echo "examples fire, sprite: built with wave_add_program against the engine installed to a prefix, ran, installed"

# The manual's examples, one a part of the engine, as another project builds them.
cmake -S examples/effects -B "$work/effects" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/effects" >/dev/null
for program in "$work"/effects/*; do
    [ -f "$program" ] && [ -x "$program" ] || continue
    # The PCX example loads the demo's picture, from the demo's folder.
    (cd wave_demo && "$program" --headless --frames 20 </dev/null >/dev/null) ||
        { echo "example $(basename "$program") failed"; exit 1; }
done
echo "examples/effects: built against the installed engine, each ran"

# The guide's program, taken from its page and built the way the page says.
mkdir -p "$work/guide"
awk '/^```cmake$/ {f="CMakeLists.txt"; next} /^```cpp$/ {f="fire.cpp"; next} /^```$/ {f=""; next}
     f != "" {print > (dir "/" f)}' dir="$work/guide" docs/writing-a-program.md
cmake -S "$work/guide" -B "$work/guide/build" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/guide/build" >/dev/null
"$work/guide/build/fire" --headless --frames 140 --record "$work/guide/fire.gif" </dev/null >/dev/null
[ -s "$work/guide/fire.gif" ] || { echo "guide: the fire recorded nothing"; exit 1; }
if have_emscripten; then  # the guide's step 5
    NODE_PATH=${NODE_PATH:-/usr/share/nodejs} emcmake cmake -S "$work/guide" -B "$work/guide/build-web" -G Ninja \
        -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=BOTH >/dev/null
    NODE_PATH=${NODE_PATH:-/usr/share/nodejs} cmake --build "$work/guide/build-web" >/dev/null
    WAVE_SINGLE_PAGE="$work/guide/build-web/fire.html" WAVE_NATIVE_PROGRAM="$work/guide/build/fire" \
        /usr/bin/python3 tests/web/test_program_page.py
    echo "guide: its page as one file, opened from disk, shows the frames of its native run"
fi
echo "guide: its CMakeLists.txt and fire.cpp built against the installed engine, the fire recorded"

# A program written with the hosts' old names (pc::run_program, pc::HeadlessHost,
# files::FileWriter) still builds against the installed engine, each use warned about.
mkdir -p "$work/old"
cp tests/launch/old_names_warn.cpp "$work/old/old.cpp"
cat >"$work/old/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.22)
project(old LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(WaveEngine 0.1 CONFIG REQUIRED)
add_executable(old old.cpp)
target_link_libraries(old PRIVATE WaveEngine::launch WaveEngine::host_headless)
CMAKE
cmake -S "$work/old" -B "$work/old/build" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
warned=$(cmake --build "$work/old/build" 2>&1 | grep -c 'is deprecated.*now host::' || true)
[ "$warned" = 3 ] || { echo "old names: $warned of 3 uses warned about"; exit 1; }
"$work/old/build/old" --headless --seconds 1 </dev/null >/dev/null
echo "old names: a program on pc::run_program built against the installed engine, each use warned about"
build_with_pkg_config "$work/prefix/lib/pkgconfig" "$work/consumer-prefix"
echo "pkg-config: a program built and run against the engine installed to a prefix"

# Pulled into another project's build, the tree gives its libraries and no more.
mkdir -p "$work/parent"
cat >"$work/parent/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.22)
project(parent LANGUAGES C CXX)
set(CMAKE_CXX_STANDARD 20)
add_subdirectory("$root" wave)
add_executable(fire "$root/examples/fire/fire.cpp")
target_link_libraries(fire PRIVATE WaveEngine::gfx WaveEngine::launch)
CMAKE
cmake -S "$work/parent" -B "$work/parent/build" -G Ninja >/dev/null
cmake --build "$work/parent/build" >/dev/null
for part in tests tools bench fuzz wave_demo gallery; do
    if [ -d "$work/parent/build/wave/$part" ]; then echo "as a subproject, $part was built too"; exit 1; fi
done
"$work/parent/build/fire" --headless --seconds 1 </dev/null
echo "subproject: the libraries alone, a program on them ran"

(cd build/release && cpack -G DEB -B "$work/package" >/dev/null)
runtime=$(ls "$work"/package/wave-engine_*.deb)
dev=$(ls "$work"/package/wave-engine-dev_*.deb)
for deb in "$runtime" "$dev"; do dpkg-deb --field "$deb" Package Depends; done
if dpkg-deb --field "$runtime" Depends | grep -q -- '-dev\b'; then
    echo "package: the programs' package depends on a -dev package"
    exit 1
fi
# lintian: errors fail; warnings are listed.
lintian --fail-on error --tag-display-limit 0 "$runtime" "$dev"
echo "lintian: no errors in $(basename "$runtime") and $(basename "$dev")"

dpkg-deb -x "$runtime" "$work/unpacked"
dpkg-deb -x "$dev" "$work/unpacked"
usr="$work/unpacked/usr"
for program in wave-demo wave-gallery wave-showcase pcxtool wave-engine; do
    [ -x "$usr/bin/$program" ] || { echo "package: no $program in /usr/bin"; exit 1; }
    [ -f "$usr/share/man/man1/$program.1.gz" ] || { echo "package: no manual page for $program"; exit 1; }
    "$usr/bin/$program" --help >/dev/null
    # Each says the name it is installed as.
    version=$("$usr/bin/$program" --version | head -n 1)
    [ "${version%% *}" = "$program" ] || { echo "package: $program --version says $version"; exit 1; }
done
for entry in wave-demo wave-gallery; do
    grep -q "^Icon=$entry$" "$usr/share/applications/$entry.desktop"
    [ -f "$usr/share/icons/hicolor/scalable/apps/$entry.svg" ]
done
for file in lib/cmake/WaveEngine/WaveEngineProgram.cmake share/wave-engine/web/page.js; do
    [ -f "$usr/$file" ] || { echo "package: no $file in the -dev package"; exit 1; }
done
manual="$usr/share/doc/wave-engine-dev/manual"
[ -f "$manual/index.html" ] && [ -f "$manual/group__fire.html" ] && [ -f "$manual/fire.gif" ] ||
    { echo "package: the manual is not in the -dev package"; exit 1; }
if [ -d "$usr/include/wave-engine/wave_demo" ] || [ -d "$usr/include/wave-engine/gallery" ]; then
    echo "package: the demo's or the gallery's headers are installed as a library's"
    exit 1
fi
# The installed programs find their data from any folder.
out=$(cd "$work" && "$usr/bin/wave-demo" --headless --frames 3 </dev/null)
if grep -q "Impossibile" <<<"$out"; then echo "wave-demo did not find its picture: $out"; exit 1; fi
out=$(cd "$work" && "$usr/bin/wave-gallery" --headless --frames 3 </dev/null)
if grep -q "Impossibile" <<<"$out"; then echo "wave-gallery did not find its pictures: $out"; exit 1; fi
# ... and their video recorder, loaded from lib/ beside bin/ on the first video.
(cd "$work" && "$usr/bin/wave-demo" --headless --frames 3 --record "$work/installed.mkv" </dev/null >/dev/null) ||
    { echo "package: the installed wave-demo cannot record a video"; exit 1; }
[ -s "$work/installed.mkv" ] || { echo "package: the installed wave-demo's video is empty"; exit 1; }
echo "packages: programs, manual pages, desktop entries; the programs find their data"

build_with_pkg_config "$usr/lib/pkgconfig" "$work/consumer-deb"
examples_against "$usr" deb
echo "pkg-config and find_package: programs built and run against the unpacked -dev package"
echo "install: 1 passed, 0 failed"
