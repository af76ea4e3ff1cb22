#!/usr/bin/env bash
# Installs the dependencies, builds, and runs every test: unit tests on the
# headless machine, the tools' tests, the window tests under Xvfb, the terminal
# tests under a pseudo-terminal, the web page's in a headless browser (the
# page is built with emscripten beside the native build), and the engine's and
# hosts' unit tests on emulated processors (qemu-x86_64).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
"$root/scripts/build-web.sh" >"$logs/web.log" 2>&1 &
web=$!
"$root/scripts/build.sh" release
wait $web || { cat "$logs/web.log"; echo "run-tests: the web page did not build" >&2; exit 1; }
cd "$root"
# As many tests at once as processors; the window tests run one at a time among them.
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
ctest --preset release
