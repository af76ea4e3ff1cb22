#!/usr/bin/env bash
# Runs the benchmarks pinned to one core, repetitions interleaved at random,
# and prints each aim's ratio: the median over runs of the ratio of medians
# within one run (the machine may be shared and noisy; ratios from one run are
# what count).
#   bench/run.sh [build-dir] [runs] [core]    defaults: build/release 3 2
set -euo pipefail
build=${1:-build/release}
runs=${2:-3}
core=${3:-2}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for b in fire rotation pcx_load dac_conversion wave_frame; do
  for r in $(seq "$runs"); do
    taskset -c "$core" "$build/bench/${b}_bench" --benchmark_repetitions=5 \
      --benchmark_enable_random_interleaving=true --benchmark_min_time=0.1 \
      --benchmark_format=json --benchmark_out="$out/$b.$r.json" --benchmark_out_format=json >/dev/null 2>&1
  done
done
python3 - "$out" "$runs" <<'PY'
import json, statistics, sys
out, runs = sys.argv[1], int(sys.argv[2])
def medians(bench, r):
    data = json.load(open(f"{out}/{bench}.{r}.json"))
    return {b["run_name"]: b["real_time"] for b in data["benchmarks"] if b.get("aggregate_name") == "median"}
aims = [  # bench, numerator, denominator, aim (ratio at most)
    ("fire", "BM_EngineFirePass", "BM_PlainLoop", 0.8),
    ("fire", "BM_EngineFirePass", "BM_Memcpy64000", 6.0),
    ("fire", "BM_EngineSeedsAndPass", "BM_PlainLoop", None),
    ("rotation", "BM_EngineRotate/63", "BM_PixmanAffine/63", 0.8),
    ("rotation", "BM_EngineRotate/31", "BM_PixmanAffine/31", 0.8),
    ("rotation", "BM_EngineRotate/63", "BM_PlainLoop/63", None),
    ("rotation", "BM_EngineRotate/31", "BM_PlainLoop/31", None),
    ("pcx_load", "BM_EnginePcxFromFile/0", "BM_FfmpegFromMemory/0", 0.5),
    ("pcx_load", "BM_EnginePcxFromFile/0", "BM_SdlImageFromFile/0", 0.2),
    ("pcx_load", "BM_EngineWriteImmSetPal/0", "BM_FfmpegFromMemory/0", 0.5),
    ("pcx_load", "BM_EngineWriteImmSetPal/0", "BM_SdlImageFromMemory/0", 0.2),
    ("pcx_load", "BM_EnginePcxFromFile/1", "BM_FfmpegFromMemory/1", None),
    ("pcx_load", "BM_EngineWriteImmSetPal/1", "BM_FfmpegFromMemory/1", None),
    ("pcx_load", "BM_EngineWriteImmSetPal/0", "BM_PlainLoop/0", None),
    ("dac_conversion", "OurConversion/0", "SdlBlitSurface/0", 0.6),
    ("dac_conversion", "OurConversion/1", "SdlBlitSurface/1", 0.6),
    ("dac_conversion", "OurConversion/0", "PlainLoop/0", None),
    ("wave_frame", "BM_WaveFrame/105", "BM_Memcpy64000", 1.2),
    ("wave_frame", "BM_WaveFrame/0", "BM_Memcpy64000", 1.2),
    ("wave_frame", "BM_WaveFrame/105", "BM_Memcpy64000BetweenGuestBuffers", None),
]
print(f"{'engine':28} {'against':26} {'ratio':>6} {'aim':>6}  runs")
for bench, num, den, aim in aims:
    ratios = []
    for r in range(1, runs + 1):
        m = medians(bench, r)
        ratios.append(m[num] / m[den])
    ratio = statistics.median(ratios)
    mark = "" if aim is None else ("met" if ratio <= aim else "NOT met")
    spread = " ".join(f"{x:.2f}" for x in ratios)
    print(f"{num:28} {den:26} {ratio:6.2f} {('≤' + str(aim)) if aim else '':>6}  {spread}  {mark}")
PY
