// One frame of the wave drawn for a terminal by libchafa, per kind of output
// and terminal size, as frames a second of one core beside the machine's 70.086.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "host/terminal_video/terminal_picture.h"

namespace {

// A picture with the wave's kind of detail: smooth bands and hard edges.
std::vector<uint8_t> test_picture() {
    std::vector<uint8_t> rgb(size_t{320} * 200 * 3);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            uint8_t* p = &rgb[(size_t{320} * y + x) * 3];
            p[0] = static_cast<uint8_t>(128 + 127 * std::sin(x / 17.0));
            p[1] = static_cast<uint8_t>((x ^ y) & 0xE0);
            p[2] = static_cast<uint8_t>(y * 255 / 199);
        }
    }
    return rgb;
}

void BM_TerminalFrame(benchmark::State& state) {
    host::TerminalCaps caps;
    caps.pixels = static_cast<host::TerminalPixels>(state.range(0));
    const host::TerminalSize size{
        static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
        static_cast<int>(state.range(1)) * 8, static_cast<int>(state.range(2)) * 16};
    host::TerminalPicture picture(caps);
    const host::Placement where = host::place_picture(size, caps.pixels);
    std::vector<uint8_t> rgb = test_picture();
    size_t bytes = 0;
    for (auto _ : state) {
        rgb[0] ^= 0x80;  // a new frame each time
        bytes += picture.draw(rgb.data(), where).size();
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["KB/frame"] =
        static_cast<double>(bytes) / static_cast<double>(state.iterations()) / 1024;
    state.counters["machine Hz"] = 70.086;
}
BENCHMARK(BM_TerminalFrame)
    ->ArgNames({"pixels", "cols", "rows"})  // pixels: 0 blocks, 1 sixels
    ->Args({0, 80, 30})
    ->Args({1, 80, 30})
    ->Args({0, 160, 60})
    ->Args({1, 160, 60})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
