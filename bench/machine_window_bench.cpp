// What the inspector costs the program's thread: one wave frame drawn and
// presented with the inspector closed (one atomic load), open (a snapshot of
// the registers, the frame, the heap's screens and the trace ring handed to
// the window), and with no inspector at all, beside the 14.268 ms a frame has;
// and the level meter over a refresh's samples.
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "gfx/gfx.h"
#include "host/headless/headless_host.h"
#include "host/sdl2/snapshot_host.h"
#include "host/sdl2/sound_level.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "wave_demo/wave.h"

namespace {

enum Inspector { kNone, kClosed, kOpen };

void BM_WaveFrameAndPresent(benchmark::State& state) {
    const auto inspector = static_cast<Inspector>(state.range(0));
    host::HeadlessHost headless;
    host::MachineWindowLink link;
    link.set_open(inspector == kOpen);
    uint64_t taken = 0;
    link.on_publish([&] { benchmark::DoNotOptimize(link.take_if_newer(taken)); });
    std::optional<host::SnapshotHost> inspected;
    if (inspector != kNone) inspected.emplace(headless, link);
    pc::Machine machine(inspected ? static_cast<pc::Host&>(*inspected) : headless,
                        pc::MachineOptions{.paced = false});
    dos::REGS regs;
    regs.ax = 0x0013;
    dos::int86(0x10, regs);
    gfx::create_screen(1);
    for (uint32_t i = 0; i < 64000; ++i)
        gfx::virtualscreen[static_cast<uint16_t>(i)] = static_cast<uint8_t>(i);
    wave::MakeSinCos();
    wave::SPEED = 20;
    for (auto _ : state) {
        wave::detail::draw_frame();
        machine.present();
    }
    state.SetLabel(inspector == kNone ? "no inspector" : inspector == kClosed ? "closed" : "open");
}
BENCHMARK(BM_WaveFrameAndPresent)
    ->Arg(kNone)
    ->Arg(kClosed)
    ->Arg(kOpen)
    ->Unit(benchmark::kMicrosecond);

// The level meter's share while the inspector is open: a refresh's samples
// measured as they pass, then taken at the frame.
void BM_LevelMeterRefresh(benchmark::State& state) {
    std::vector<int16_t> samples(684);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(i * 97 % 65536 - 32768);
    host::LevelMeter meter;
    for (auto _ : state) {
        meter.add(samples.data(), samples.size());
        benchmark::DoNotOptimize(meter.take());
    }
}
BENCHMARK(BM_LevelMeterRefresh)->Unit(benchmark::kNanosecond);

}  // namespace
