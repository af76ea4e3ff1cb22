// What showing one frame costs the window's thread: conversion, upload,
// scaling and the present, at two common window sizes. Needs a display
// (run under Xvfb for a repeatable one); pick the renderer with
// SDL_RENDER_DRIVER (opengl, opengles2, software) and LP_NUM_THREADS for
// Mesa's software GL. Vsync is off here: this is the work, not the wait.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/sdl2/frame_conversion.h"
#include "host/sdl2/sdl_view.h"

namespace {

void Present(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no display (run under Xvfb)");
        return;
    }
    pc::SdlVideo video;
    pc::SdlView view;
    std::string why;
    if (!video.start(why) || !view.open("present bench", /*vsync=*/false, {}, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    SDL_SetWindowSize(SDL_GetWindowFromID(1), static_cast<int>(state.range(0)),
                      static_cast<int>(state.range(1)));
    SDL_PumpEvents();
    std::vector<uint8_t> pixels(size_t{pc::kFrameWidth} * pc::kFrameHeight);
    std::array<pc::DacColor, 256> dac{};
    for (int i = 0; i < 256; ++i)
        dac[i] = {uint8_t(i & 63), uint8_t((i >> 2) & 63), uint8_t((i * 5) & 63)};
    uint8_t phase = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i + phase);
        ++phase;
        view.show(pc::Frame{pixels.data(), &dac, 0xFF});
        SDL_PumpEvents();
    }
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(Present)
    ->Args({960, 720})
    ->Args({1600, 1200})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
