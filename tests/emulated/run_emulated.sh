#!/usr/bin/env bash
# run_emulated.sh MODEL PROGRAM [ARGUMENTS...]
# Runs a test program on an emulated x86-64 processor (qemu-x86_64 in user
# mode, `-cpu MODEL`); the environment goes with it, so the program's dispatch
# tests read what the model offers from WAVE_EXPECTED_*. Exits 77 (skipped)
# where qemu-x86_64 is missing.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 MODEL PROGRAM [ARGUMENTS...]" >&2; exit 2; }
model=$1
shift
qemu=${QEMU_X86_64:-qemu-x86_64}
if ! command -v "$qemu" >/dev/null 2>&1; then
    echo "skipped: $qemu is not installed (scripts/install-deps.sh installs it with qemu-user)"
    exit 77
fi
exec "$qemu" -cpu "$model" "$@"
