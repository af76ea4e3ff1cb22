#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the gallery of the engine's effects.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
cd "$root/gallery"  # the gallery reads its pictures from the current folder
exec "$root/build/release/gallery/gallery"
