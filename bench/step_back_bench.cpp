// What going back in the inspector costs: the state of a refresh of the wave
// demo's run made again by a headless replay of its kept input (a child
// process of the demo, from the start), ten minutes into the run and one, and
// the last 60 seconds of a ten-minute run saved as a GIF (Shift+F10). The aim
// for ten minutes back: under 0.5 s.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/capture/input_log.h"
#include "host/launch/replay_child.h"
#include "pc/input_status.h"

namespace {

constexpr uint64_t kF = pc::RetraceTiming::kFrameNs;

// The input of a run in which the wave was started and raised, then left.
void keep_the_run(host::InputLog& kept) {
    kept.write("calendar 1798761600\nkey Space\nwait 35\nkey + x40\n");
    kept.publish((3 + 35 + 120) * kF);
}

void BM_StateOfARefresh(benchmark::State& state) {
    host::InputLog kept;
    keep_the_run(kept);
    const uint64_t refresh = uint64_t(state.range(0));
    for (auto _ : state) {
        pc::MachineSnapshot made;
        std::string why;
        if (!host::replay_state(kept, "wave_demo", refresh, made, why, WAVE_DEMO)) {
            state.SkipWithError(why.c_str());
            break;
        }
        benchmark::DoNotOptimize(made.screen.data());
    }
    state.counters["refreshes"] = double(refresh);
}
BENCHMARK(BM_StateOfARefresh)->Arg(4206)->Arg(42052)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LastMinuteOfTenAsGif(benchmark::State& state) {
    host::InputLog kept;
    keep_the_run(kept);
    const std::string path = "/tmp/step_back_bench_" + std::to_string(getpid()) + ".gif";
    const uint64_t end_ns = 42052 * kF;
    for (auto _ : state) {
        host::ReplayRun run;
        run.program = "wave_demo";
        run.executable = WAVE_DEMO;
        std::string why;
        kept.script_until(end_ns, run.script, why);
        run.script += "end\n";
        run.arguments = {"--record", path, "--record-from", std::to_string(42052 - 4206)};
        if (!host::run_replay(run, nullptr, why)) {
            state.SkipWithError(why.c_str());
            break;
        }
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_LastMinuteOfTenAsGif)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
