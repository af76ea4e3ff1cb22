#!/usr/bin/env bash
# The engine as another project gets it: installed into a fresh prefix, the
# examples configured with nothing but find_package(WaveEngine) and run
# headless; then the Debian package built, unpacked and its demo run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install build/release --prefix "$work/prefix" >/dev/null
for example in fire sprite; do
    cmake -S "examples/$example" -B "$work/$example" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
    cmake --build "$work/$example" >/dev/null
    "$work/$example/$example" --headless --seconds 2 </dev/null
    echo "example $example: built against the installed engine and ran"
done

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
deb=$(ls "$work"/package/*.deb)
dpkg-deb --info "$deb" | grep -E "Package|Depends"
dpkg -x "$deb" "$work/unpacked"
"$work/unpacked/usr/bin/wave_demo" --help >/dev/null
echo "package $(basename "$deb"): unpacked, its wave_demo answers --help"
echo "install: 1 passed, 0 failed"
