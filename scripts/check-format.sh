#!/usr/bin/env bash
# Fails, listing the places, where a C++ file is not as clang-format would write it.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
echo "format: 1 passed, 0 failed"
