// What a blame run (--blame) costs: one frame of the wave at amplitudes 0
// (the rows move as a few long copies) and 105 (many short ones, stepped
// store by store), with and without the blame; and a lone byte stored through
// a far pointer, the dearest write there is (a fault, a step and a stack).
#include <benchmark/benchmark.h>

#include <memory>

#include "gfx/gfx.h"
#include "host/headless/headless_host.h"
#include "pc/machine.h"
#include "wave_demo/wave.h"

namespace {

void BM_WaveFrame(benchmark::State& state) {
    const bool blamed = state.range(1) != 0;
    if (blamed && !pc::WriteBlame::supported()) {
        state.SkipWithError(pc::WriteBlame::unsupported_why());
        return;
    }
    host::HeadlessHost host;
    pc::Machine machine(host, pc::MachineOptions{.paced = false, .blame = blamed});
    gfx::create_screen(1);
    gfx::clrscreen(gfx::virtualscreen);
    wave::MakeSinCos();
    wave::SPEED = static_cast<int16_t>(state.range(0));
    for (auto _ : state) {
        wave::detail::draw_frame();
        benchmark::ClobberMemory();
    }
    if (blamed) {
        state.counters["faults_a_frame"] = benchmark::Counter(
            static_cast<double>(machine.blame()->traps()), benchmark::Counter::kAvgIterations);
    }
}
BENCHMARK(BM_WaveFrame)->ArgNames({"amplitude", "blamed"})->ArgsProduct({{0, 105}, {0, 1}});

void BM_FarPointerStore(benchmark::State& state) {
    if (!pc::WriteBlame::supported()) {
        state.SkipWithError(pc::WriteBlame::unsupported_why());
        return;
    }
    host::HeadlessHost host;
    pc::Machine machine(host, pc::MachineOptions{.paced = false, .blame = true});
    const pc::far_ptr<uint8_t> at(0x2000, 0);
    uint8_t value = 0;
    for (auto _ : state) {
        ++value;
        at[static_cast<uint16_t>(value * 17)] = value;
    }
}
BENCHMARK(BM_FarPointerStore);

}  // namespace
