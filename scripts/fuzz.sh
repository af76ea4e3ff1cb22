#!/usr/bin/env bash
# Runs every fuzz target at once for SECONDS each (default 60), built with
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer (the `fuzz`
# preset), each from the encoder's seeds, the edge files and the kept crash
# inputs. New corpus entries go to WORK/corpus/<target> (WORK is $FUZZ_WORK,
# build/fuzz by default); a crash, hang or failed check leaves its input in
# WORK/crashes/<target>/ and makes the script fail. Minimise one with
#   build/fuzz/fuzz/fuzz_<target> -minimize_crash=1 -runs=100000 CRASH
# and keep the result in fuzz/regressions/<target>/, which ctest replays.
set -euo pipefail
seconds=${1:-60}
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
targets=(pcx pcxtrasp fadein read_header spritebuffer write_imm write_immtrasp key_script window_settings
         console_font palette_file watchpoint)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${CMAKE_BUILD_PARALLEL_LEVEL:-6}" >/dev/null
bin=build/fuzz/fuzz
work=${FUZZ_WORK:-build/fuzz}
runs=$work/runs
rm -rf "$runs" && mkdir -p "$runs"
"$bin/make_fuzz_seeds" "$work/seeds" >/dev/null

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$work/corpus/$t" "$work/crashes/$t"
  case $t in
    key_script|window_settings) inputs=("$work/corpus/$t" fuzz/edge_text) ;;
    console_font) inputs=("$work/corpus/$t" fuzz/edge_font) ;;
    watchpoint) inputs=("$work/corpus/$t" fuzz/edge_watch) ;;
    palette_file) inputs=("$work/corpus/$t" fuzz/edge_palette fuzz/edge) ;;
    *) inputs=("$work/corpus/$t" "$work/seeds/$t" fuzz/edge) ;;
  esac
  [ -d "fuzz/regressions/$t" ] && inputs+=("fuzz/regressions/$t")
  "$bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=140000 \
    -print_final_stats=1 -artifact_prefix="$work/crashes/$t/" "${inputs[@]}" >"$runs/$t.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then verdict=ok; else verdict=FAILED; status=1; fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$runs/$t.log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$runs/$t.log")
  printf 'fuzz %-15s %s  %s executions, %s a second\n' "$t" "$verdict" "${execs:-?}" "${rate:-?}"
  [ "$verdict" = ok ] || tail -n 40 "$runs/$t.log"
done
exit $status
