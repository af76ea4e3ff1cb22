#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the gallery of the engine's effects
# (its pictures come from its data folder, beside the executable). Options pass through.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
exec "$root/build/release/gallery/gallery" "$@"
