#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over the sources of the engine,
# the PC, the hosts and the demo, as the clang preset compiles them; fails,
# listing them, on any finding. Tests, tools and code from elsewhere are not
# checked. Runs JOBS (default: every processor) files at once.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
db=build/clang
build_log=$(mktemp)
trap 'rm -f "$build_log"' EXIT
# Generated headers are made by the build; the sources need them to parse.
if ! { cmake --preset clang && cmake --build --preset clang; } >"$build_log" 2>&1; then
    tail -n 40 "$build_log"
    echo "tidy: the clang build failed"
    exit 1
fi
command -v clang-tidy >/dev/null || { echo "tidy: clang-tidy is not installed" >&2; exit 1; }
jobs=${JOBS:-$(nproc)}
mapfile -t files < <(python3 - "$db/compile_commands.json" "$root" <<'PY'
import json, sys
db, root = sys.argv[1], sys.argv[2] + "/"
files = {e["file"] for e in json.load(open(db))}
for f in sorted(files):
    rel = f[len(root):] if f.startswith(root) else ""
    if rel.split("/")[0] in ("gfx", "pc", "host", "wave_demo"):
        print(rel)
PY
)
[ ${#files[@]} -gt 0 ] || { echo "tidy: no sources in $db/compile_commands.json" >&2; exit 1; }
out=$(mktemp)
trap 'rm -f "$build_log" "$out"' EXIT
printf '%s\n' "${files[@]}" |
    xargs -P "$jobs" -n 4 clang-tidy -p "$db" --quiet --header-filter="^$root/(gfx|pc|host|wave_demo)/" >"$out" 2>/dev/null || true
# One finding a line: file:line:col: warning: text [check]; a header's
# finding, reported once per source that includes it, counted once.
findings=$(grep -E '^/.*: (warning|error): .*\[[a-z0-9.,-]+\]$' "$out" | sort -u || true)
count=$(grep -c . <<<"$findings" || true)
if [ "$count" -ne 0 ]; then
    echo "$findings" | sed "s|^$root/||"
    echo "$findings" | sed -E 's/.*\[([^]]*)\]$/\1/' | sort | uniq -c | sort -rn
    echo "tidy: $count findings in ${#files[@]} files"
    echo "tidy: 0 passed, 1 failed"
    exit 1
fi
echo "tidy: no findings in ${#files[@]} files"
echo "tidy: 1 passed, 0 failed"
