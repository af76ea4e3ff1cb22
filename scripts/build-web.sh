#!/usr/bin/env bash
# Builds the web pages (build/web/page) with the system's emscripten, offline,
# and each program's page as one file that opens from disk
# (build/web/wave_demo/wave_demo.html, gallery/gallery.html, examples/fire/fire.html);
# with --serve, then serves the pages on http://127.0.0.1:8000/ (or PORT) for a browser.
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's emscripten runs its tools with the system node; a node that is not
# Debian's own finds Debian's JavaScript modules (acorn) only through NODE_PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
cmake --preset web >/dev/null
cmake --build --preset web
if [ "${1:-}" = "--serve" ]; then
  port=${PORT:-8000}
  echo "web: open http://127.0.0.1:$port/ (Ctrl+C stops)"
  exec /usr/bin/python3 -m http.server --bind 127.0.0.1 --directory build/web/page "$port"
fi
