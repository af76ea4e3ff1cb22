#!/usr/bin/env bash
# Fails, listing the places, where a C++ file is not as clang-format would
# write it, or where any tracked file (as it stands in the work tree) holds a
# leftover merge conflict marker, trailing whitespace or a space before a tab.
set -euo pipefail
cd "$(dirname "$0")/.."
failed=0
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror || failed=1
# Every tracked file against the empty tree: whitespace errors and markers in
# the whole tree, not only in the last change. A file that must keep such
# bytes is marked `-whitespace` in .gitattributes.
git diff --check "$(git hash-object -t tree /dev/null)" || failed=1
if [ $failed -ne 0 ]; then
    echo "format: 0 passed, 1 failed"
    exit 1
fi
echo "format: 1 passed, 0 failed"
