#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the wave demo on the bundled picture.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
cd "$root/wave_demo"  # the demo reads classifi.pcx from the current folder
exec "$root/build/release/wave_demo/wave_demo"
