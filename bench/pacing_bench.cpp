// What waiting costs on the real clock: the share of a core a program takes
// while it spins on port 60h without drawing (waiting for a key), while it runs
// a frame loop at 70.086 Hz (one read a frame), and while it polls the status
// port for each retrace. Each runs 0.5 s of wall time; `core` is thread CPU
// time over wall time (1.0 would be a core spinning flat out).
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>

#include "host/headless/headless_host.h"
#include "pc/clock.h"
#include "pc/dos.h"
#include "pc/forwarding_host.h"
#include "pc/machine.h"

namespace {

class RealTimeHost final : public pc::ForwardingHost {
public:
    explicit RealTimeHost(host::HeadlessHost& inner) : ForwardingHost(inner) {}
    pc::Clock& clock() override { return clock_; }

private:
    pc::RealClock clock_;
};

uint64_t thread_cpu_ns() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(t.tv_nsec);
}

template <typename Loop>
void run_for_half_a_second(benchmark::State& state, bool graphics, Loop loop) {
    for (auto _ : state) {
        host::HeadlessHost headless;
        RealTimeHost host(headless);
        pc::Machine machine(host);
        if (graphics) {
            dos::REGS r;
            r.ax = 0x13;
            dos::int86(0x10, r);
        }
        const uint64_t cpu = thread_cpu_ns();
        const uint64_t start = host.clock().now_ns();
        uint64_t passes = 0;
        while (host.clock().now_ns() - start < 500'000'000) {
            loop(passes);
            ++passes;
        }
        const uint64_t wall = host.clock().now_ns() - start;
        state.counters["core"] = static_cast<double>(thread_cpu_ns() - cpu) / wall;
        state.counters["passes_per_s"] = passes * 1e9 / wall;
    }
}

void BM_SpinOnKeyboardPort(benchmark::State& state) {
    run_for_half_a_second(state, state.range(0) != 0, [](uint64_t) { (void)dos::inp(0x60); });
}
BENCHMARK(BM_SpinOnKeyboardPort)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FrameLoopTwoReads(benchmark::State& state) {
    run_for_half_a_second(state, true, [](uint64_t n) {
        dos::far_fill(dos::video_frame(), static_cast<uint8_t>(n), 64000);
        (void)dos::inp(0x60);
        (void)dos::inp(0x60);
    });
}
BENCHMARK(BM_FrameLoopTwoReads)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RetraceWait(benchmark::State& state) {
    run_for_half_a_second(state, true, [](uint64_t) {
        while ((dos::inp(0x3DA) & 8) == 0) {
        }
        while ((dos::inp(0x3DA) & 8) != 0) {
        }
    });
}
BENCHMARK(BM_RetraceWait)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
