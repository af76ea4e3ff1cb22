// What watchpoints cost the program's thread: a palette load through the
// DAC's ports (a 3C8h write and 768 of 3C9h, as set_palette writes them) and
// the demo's frame (the wave drawn, then one look at the keyboard's port, a
// call into the machine), with none set and with some set that never hit.
// The source builds before watchpoints were there too (the `none` cases only),
// so the same benchmark compares the code before with the code after.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "host/headless/headless_host.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "wave_demo/wave.h"

#if __has_include("pc/watchpoints.h")
#define WAVE_HAVE_WATCHPOINTS 1
#include "pc/watchpoints.h"
#endif

namespace {

// The watchpoints of each benchmark argument; 0: none.
const std::vector<std::vector<std::string>> kSets = {
    {},
    {"dac 0..255 = 5 5 5"},   // tested at every stored entry, never hit
    {"port 3C9 = 200"},       // tested at every write of the port
    {"write A000:FA00+320"},  // 320 bytes past the frame, compared at each call
    {"block virtualscreen"},  // all 64000 bytes of a buffer, at each call
};

struct Bench {
    explicit Bench(benchmark::State& state) : machine(host, pc::MachineOptions{.paced = false}) {
#ifdef WAVE_HAVE_WATCHPOINTS
        std::vector<pc::Watchpoint> list;
        for (const std::string& text : kSets[size_t(state.range(0))]) {
            pc::Watchpoint w;
            std::string why;
            if (!pc::parse_watchpoint(text, w, why)) state.SkipWithError(why.c_str());
            list.push_back(w);
        }
        watches.set(list);
        watches.on_hit([&state](const pc::WatchHit&) { state.SkipWithError("a hit"); });
        if (!list.empty()) machine.set_watchpoints(&watches);
        state.SetLabel(list.empty() ? "none" : kSets[size_t(state.range(0))][0]);
#else
        if (state.range(0) != 0) state.SkipWithError("no watchpoints before");
        state.SetLabel("none, before watchpoints");
#endif
    }
    host::HeadlessHost host;
    pc::Machine machine;
#ifdef WAVE_HAVE_WATCHPOINTS
    pc::Watchpoints watches;
#endif
};

void BM_PaletteLoad(benchmark::State& state) {
    Bench bench(state);
    uint8_t channel = 0;
    for (auto _ : state) {
        dos::outp(0x3C8, 0);
        for (int i = 0; i < 768; ++i) dos::outp(0x3C9, static_cast<uint8_t>(channel++ & 63));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 769);
}
BENCHMARK(BM_PaletteLoad)->DenseRange(0, 4);

void BM_DemoFrame(benchmark::State& state) {
    Bench bench(state);
    gfx::create_screen(1);
    for (uint32_t i = 0; i < 64000; ++i)
        gfx::virtualscreen[static_cast<uint16_t>(i)] = static_cast<uint8_t>(i);
    wave::MakeSinCos();
    wave::SPEED = 20;
    for (auto _ : state) {
        wave::detail::draw_frame();
        benchmark::DoNotOptimize(dos::inp(0x3C6));  // a look at the machine, no wait
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DemoFrame)->DenseRange(0, 4);

}  // namespace
