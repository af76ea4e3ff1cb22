#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the wave demo on the bundled picture
# (with any options given, e.g. --help).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
# The demo finds classifi.pcx beside its executable from any folder; options pass through.
exec "$root/build/release/wave_demo/wave_demo" "$@"
