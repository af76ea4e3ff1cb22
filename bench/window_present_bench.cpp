// What showing one frame costs: the scaling, the drawing and the present, at
// three window sizes, on each path (the software scaler into the window's
// surface; the GL program). Needs a display (run under Xvfb for a repeatable
// one; there the GL program runs on Mesa's software rasteriser, whose worker
// threads LP_NUM_THREADS sets). Vsync is off: this is the work, not the wait.
// Beside the wall time of a present, `cpu_ms` is the CPU time of all the
// process's threads per present (a GL driver's workers included).
//
// Frames change every row (the worst case) or 10 rows in 200 (about what the
// wave demo changes from one frame to the next at SPEED 20).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "host/sdl2/frame_conversion.h"
#include "host/sdl2/sdl_view.h"

namespace {

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Present(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no display (run under Xvfb)");
        return;
    }
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const bool gl = state.range(2) != 0;
    const int changed_rows = static_cast<int>(state.range(3));
    static host::SdlVideo video;  // once: SDL's X11 video does not always start again
    host::SdlView view;
    std::string why;
    host::WindowOptions options;
    options.width = w;
    options.height = h;
    options.renderer = gl ? host::Renderer::Gl : host::Renderer::Software;
    if (!video.start(why) || !view.open("present bench", /*vsync=*/false, options, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    SDL_PumpEvents();
    std::vector<uint8_t> pixels(size_t{pc::kScreenWidth} * pc::kScreenHeight);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + i / 320);
    std::array<pc::DacColor, 256> dac{};
    for (int i = 0; i < 256; ++i)
        dac[i] = {uint8_t(i & 63), uint8_t((i >> 2) & 63), uint8_t((i * 5) & 63)};
    uint32_t phase = 0;
    view.show(pc::Frame{pixels.data(), &dac, 0xFF});
    const double cpu_start = process_cpu_seconds();
    for (auto _ : state) {
        ++phase;
        for (int k = 0; k < changed_rows; ++k) {
            const int row =
                static_cast<int>((phase * 37 + static_cast<uint32_t>(k) * 200 /
                                                   static_cast<uint32_t>(changed_rows)) %
                                 200);
            uint8_t* r = pixels.data() + size_t(row) * pc::kScreenWidth;
            for (int x = 0; x < pc::kScreenWidth; ++x) r[x] = static_cast<uint8_t>(r[x] + 1);
        }
        view.show(pc::Frame{pixels.data(), &dac, 0xFF});
        SDL_PumpEvents();
    }
    const double cpu = process_cpu_seconds() - cpu_start;
    state.counters["cpu_ms"] = 1e3 * cpu / static_cast<double>(state.iterations());
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(gl ? "gl" : "software");
}
BENCHMARK(Present)
    ->ArgNames({"w", "h", "gl", "rows"})
    ->ArgsProduct({{960}, {720}, {0, 1}, {200, 10}})
    ->Args({1280, 960, 0, 200})
    ->Args({1280, 960, 0, 10})
    ->Args({1280, 960, 1, 200})
    ->Args({1600, 1200, 0, 200})
    ->Args({1600, 1200, 0, 10})
    ->Args({1600, 1200, 1, 200})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace
