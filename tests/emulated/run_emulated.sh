#!/usr/bin/env bash
# run_emulated.sh MODEL WIDEST PROGRAM [ARGUMENTS...]
# Runs a test program on an emulated x86-64 processor (qemu-x86_64 in user
# mode, `-cpu MODEL`). WIDEST is the widest loop width that model offers
# (portable, avx2 or avx512); the program's dispatch tests check that the
# processor it runs on offers exactly that. Exits 77 (skipped) where
# qemu-x86_64 is missing.
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 MODEL WIDEST PROGRAM [ARGUMENTS...]" >&2; exit 2; }
model=$1
widest=$2
shift 2
qemu=${QEMU_X86_64:-qemu-x86_64}
if ! command -v "$qemu" >/dev/null 2>&1; then
    echo "skipped: $qemu is not installed (scripts/install-deps.sh installs it with qemu-user)"
    exit 77
fi
WAVE_EXPECTED_WIDEST=$widest exec "$qemu" -cpu "$model" "$@"
