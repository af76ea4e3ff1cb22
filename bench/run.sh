#!/usr/bin/env bash
# Runs the engine's benchmarks pinned to one core, repetitions interleaved at
# random, and prints each aim's ratio: the median over runs of the ratio of
# medians within one run (the machine may be shared and noisy; ratios from one
# run are what count), with every run's ratio beside it, and the same ratio
# taken the other way round: per round (the numerator's and the denominator's
# k-th repetition of one run, interleaved with each other), the median over all
# rounds. The two are flagged where they differ by more than 15 %.
#   bench/run.sh [build-dir] [runs] [core] [widest|avx2] [program ...]
#   defaults: build/release 3 2 widest, every program (fire, rotation, ...)
# "avx2" holds the engine (and the plain loops built per width) to its AVX2
# loops, for the figures of a machine without AVX-512, and hides AVX-512 from
# the C library through its tunables, so that memcpy and memset are the ones
# such a machine gets. A program that fails, or a benchmark that reports an
# error, is named and the script exits 1.
set -euo pipefail
build=${1:-build/release}
runs=${2:-3}
core=${3:-2}
width=${4:-widest}
case "$width" in widest | avx2) ;; *) echo "run.sh: width is widest or avx2, not $width" >&2; exit 2 ;; esac
shift $(($# < 4 ? $# : 4))
programs=${*:-fire rotation pcx_load dac_conversion wave_frame copy}
# Every AVX-512 feature the C library's tunables name (the rest follow from
# AVX512F); names it does not know are ignored.
tunables=
if [ "$width" = avx2 ]; then
  tunables=glibc.cpu.hwcaps=-AVX512F,-AVX512VL,-AVX512BW,-AVX512DQ,-AVX512CD,-AVX512ER,-AVX512PF
  tunables+=,-AVX512_VBMI,-AVX512_VBMI2,-AVX512_IFMA,-AVX512_VNNI,-AVX512_BITALG
  tunables+=,-AVX512_VPOPCNTDQ,-AVX512_BF16,-AVX512_FP16,-AVX512_VP2INTERSECT
  tunables+=,-AVX512_4FMAPS,-AVX512_4VNNIW
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
for b in $programs; do
  program="$build/bench/${b}_bench"
  if [ ! -x "$program" ]; then
    echo "run.sh: $program is missing (build the release preset)" >&2
    exit 1
  fi
  for r in $(seq "$runs"); do
    # Standard error stays on the terminal: a failing program says why.
    if ! env ${tunables:+GLIBC_TUNABLES="$tunables"} taskset -c "$core" "$program" \
      --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true --benchmark_min_time=0.1 \
      --benchmark_format=json --benchmark_out="$out/$b.$r.json" --benchmark_out_format=json \
      >/dev/null; then
      echo "run.sh: $program failed (run $r)" >&2
      status=1
    fi
  done
done
python3 - "$out" "$runs" "$width" $programs <<'PY' || status=1
import json, statistics, sys
out, runs, width, programs = sys.argv[1], int(sys.argv[2]), sys.argv[3], set(sys.argv[4:])
flags = open("/proc/cpuinfo").read().split()
avx512 = "avx512bw" in flags and width == "widest"
W = 2 if avx512 else 1     # the engine's loop width (fire, copies)
P = 1                      # the DAC conversion's path: the pair table
errors = []
def medians(bench, r):
    try:
        data = json.load(open(f"{out}/{bench}.{r}.json"))
    except (OSError, ValueError):
        return {}
    for b in data["benchmarks"]:
        # A loop this processor lacks is skipped, not an error.
        if b.get("error_occurred") and "lacks" not in b.get("error_message", ""):
            errors.append(f"{bench}: {b['name']}: {b.get('error_message', '')}")
    found = {b["run_name"]: b["real_time"] for b in data["benchmarks"]
             if b.get("aggregate_name") == "median"}
    for b in data["benchmarks"]:
        if b.get("run_type") == "iteration":
            found[(b["run_name"], b.get("repetition_index", 0))] = b["real_time"]
    return found
aims = [  # bench, numerator, denominator, aim (ratio at most)
    ("wave_frame", "BM_WaveFrame/105", "BM_RowMemcpyBetweenGuestBuffers", 1.0),
    ("wave_frame", "BM_WaveFrame/0", "BM_RowMemcpyBetweenGuestBuffers", 1.0),
    ("wave_frame", "BM_WaveFrame/105", "BM_Memcpy64000", 1.2),
    ("wave_frame", "BM_WaveFrame/0", "BM_Memcpy64000", 1.2),
    ("fire", f"BM_EngineFirePass/{W}", "BM_Memcpy64000", 6.0),
    ("fire", f"BM_EngineFirePass/{W}", f"BM_PlainLoop/{W}", 0.8),
    ("fire", f"BM_EngineSeedsAndPass/{W}", "BM_Memcpy64000", None),
    ("dac_conversion", f"OurConversion/0/0/{P}", "SdlBlitSurface/0/0", 0.4),
    ("dac_conversion", f"OurConversion/1/0/{P}", "SdlBlitSurface/1/0", 0.4),
    ("dac_conversion", f"OurConversion/0/1/{P}", "SdlBlitSurface/0/1", 1.0),
    ("dac_conversion", f"OurConversion/0/2/{P}", "SdlBlitSurface/0/2", 1.0),
    ("dac_conversion", f"OurConversion/0/4/{P}", "SdlBlitSurface/0/4", 1.0),
    ("dac_conversion", f"OurConversion/0/0/{P}", "PlainLoop/0", None),
]
# PCX pictures: 0 varied (the aims), 1 bundled, 2 noise, 3 photo, 4 flat.
for k in range(5):
    aims.append(("pcx_load", f"BM_EnginePcxFromFile/{k}", f"BM_FfmpegFromMemory/{k}",
                 0.3 if k == 0 else None))
for k in range(5):
    aims.append(("pcx_load", f"BM_EnginePcxFromFile/{k}", f"BM_SdlImageFromMemory/{k}",
                 0.1 if k == 0 else None))
aims += [
    ("pcx_load", f"BM_EngineWriteImmSetPal/0", "BM_FfmpegFromMemory/0", None),
    ("pcx_load", f"BM_EngineWriteImmSetPal/0", "BM_PlainLoop/0", None),
    ("rotation", "BM_EngineRotate/63", "BM_PixmanAffine/63", 0.4),
    ("rotation", "BM_EngineRotate/31", "BM_PixmanAffine/31", 0.4),
    ("rotation", "BM_EngineRotate/1009", "BM_EngineRotate/63", 0.25),
    ("rotation", "BM_EngineRotate/63", "BM_PlainLoop/63", None),
    ("copy", f"BM_EngineCopyTransparent/{W}", "BM_SdlBlitColorKey", 1.0),
    ("copy", f"BM_EngineCopyTransparent/{W}", "BM_PlainLoop", None),
    ("copy", f"BM_EngineCopyTransparent/{W}", "BM_EngineCopyTransparent/0", None),
    ("fire", f"BM_EngineFirePass/{W}", "BM_EngineFirePass/0", None),
]
for w, h in ((48, 24), (31, 31), (23, 15)):
    aims.append(("copy", f"BM_EngineCopyTransparentSprite/{w}/{h}/{W}",
                 f"BM_EngineCopyTransparentSprite/{w}/{h}/0", None))
print(f"loop width: {'AVX-512' if avx512 else 'AVX2'}")
print(f"{'engine':30} {'against':26} {'ratio':>6} {'aim':>6} {'rounds':>6}  runs")
missed = 0
all_medians = {}
for bench, num, den, aim in aims:
    if bench not in programs:
        continue
    ratios, rounds = [], []
    for r in range(1, runs + 1):
        m = all_medians.setdefault((bench, r), medians(bench, r))
        if num in m and den in m:
            ratios.append(m[num] / m[den])
        k = 0
        while (num, k) in m and (den, k) in m:
            rounds.append(m[(num, k)] / m[(den, k)])
            k += 1
    if not ratios:
        print(f"{num:30} {den:26}   none (no figures)")
        missed += 1
        continue
    ratio = statistics.median(ratios)
    per_round = statistics.median(rounds) if rounds else float("nan")
    mark = "" if aim is None else ("met" if ratio <= aim else "NOT met")
    if rounds and abs(per_round - ratio) > 0.15 * ratio:
        mark += " (rounds disagree)"
    missed += mark.startswith("NOT met")
    spread = " ".join(f"{x:.2f}" for x in ratios)
    print(f"{num:30} {den:26} {ratio:6.2f} {('≤' + str(aim)) if aim else '':>6} {per_round:6.2f}"
          f"  {spread}  {mark}")
for e in sorted(set(errors)):
    print("error:", e, file=sys.stderr)
sys.exit(1 if errors else 0)
PY
exit $status
