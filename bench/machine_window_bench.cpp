// What the inspector costs the program's thread: one wave frame drawn and
// presented with the inspector closed (one atomic load), open (a snapshot of
// the registers, the frame, the heap's screens and the trace ring handed to
// the window), and with no inspector at all, beside the 14.268 ms a frame has.
#include <benchmark/benchmark.h>

#include <optional>

#include "gfx/gfx.h"
#include "host/headless/headless_host.h"
#include "host/sdl2/snapshot_host.h"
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

}  // namespace
