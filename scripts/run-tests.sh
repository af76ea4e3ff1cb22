#!/usr/bin/env bash
# Installs the dependencies, builds, and runs every test: unit tests on the
# headless machine, the tools' tests, and the window tests under Xvfb.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
cd "$root"
ctest --preset release
