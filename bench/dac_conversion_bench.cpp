// One 320 × 200 frame into 32-bit pixels: the window host's conversion (two
// pixels per lookup while the palette stays), the plain one-lookup-per-pixel
// loop, SDL's blit from an 8-bit paletted surface, and memcpy of the 64000
// index bytes as the floor.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <array>
#include <cstring>
#include <vector>

#include "host/sdl2/frame_conversion.h"
#include "pc/dac.h"

namespace {

constexpr size_t kPixels = size_t{pc::kFrameWidth} * pc::kFrameHeight;

// Frame 0: every pixel differs from its neighbour by 7 (pairs spread over the
// whole two-pixel table); frame 1: a smooth picture, neighbours mostly equal.
struct TestFrame {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kPixels);
    std::array<pc::DacColor, 256> dac{};
    explicit TestFrame(int64_t kind) {
        for (size_t i = 0; i < kPixels; ++i) {
            pixels[i] =
                static_cast<uint8_t>(kind == 0 ? i * 7 + i / 320 : (i % 320) / 3 + (i / 320) / 5);
        }
        for (int i = 0; i < 256; ++i)
            dac[i] = {uint8_t(i & 63), uint8_t((i >> 2) & 63), uint8_t((i * 5) & 63)};
    }
};

void OurConversion(benchmark::State& state) {
    const TestFrame frame(state.range(0));
    std::vector<uint32_t> out(kPixels);
    for (auto _ : state) {
        pc::convert_frame_argb(pc::Frame{frame.pixels.data(), &frame.dac, 0xFF}, out.data(),
                               pc::kFrameWidth * sizeof(uint32_t));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}
BENCHMARK(OurConversion)->Arg(0)->Arg(1);

// One lookup per pixel through a 256-entry table, as anyone would write it.
void PlainLoop(benchmark::State& state) {
    const TestFrame frame(state.range(0));
    std::vector<uint32_t> out(kPixels);
    for (auto _ : state) {
        const pc::ArgbTable table = pc::argb_table(frame.dac, 0xFF);
        for (size_t i = 0; i < kPixels; ++i) out[i] = table[frame.pixels[i]];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}
BENCHMARK(PlainLoop)->Arg(0)->Arg(1);

void SdlBlitSurface(benchmark::State& state) {
    const TestFrame frame(state.range(0));
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(frame.pixels.data()),
                                                          pc::kFrameWidth, pc::kFrameHeight, 8,
                                                          pc::kFrameWidth, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, pc::kFrameWidth, pc::kFrameHeight, 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
    if (src == nullptr || dst == nullptr) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    std::array<SDL_Color, 256> colors{};
    for (int i = 0; i < 256; ++i) {
        const pc::DacColor c = frame.dac[i];
        colors[i] = {pc::expand_6_to_8(c.r), pc::expand_6_to_8(c.g), pc::expand_6_to_8(c.b), 255};
    }
    SDL_SetPaletteColors(src->format->palette, colors.data(), 0, 256);
    for (auto _ : state) {
        SDL_BlitSurface(src, nullptr, dst, nullptr);
        benchmark::DoNotOptimize(dst->pixels);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixels));
    SDL_FreeSurface(dst);
    SDL_FreeSurface(src);
}
BENCHMARK(SdlBlitSurface)->Arg(0)->Arg(1);

void Memcpy(benchmark::State& state) {
    const TestFrame frame(0);
    std::vector<uint8_t> out(kPixels);
    for (auto _ : state) {
        std::memcpy(out.data(), frame.pixels.data(), kPixels);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}
BENCHMARK(Memcpy);

}  // namespace
