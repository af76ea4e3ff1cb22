// A transparent sprite of 160 × 100 pixels: the engine's copyimmtrasp between
// two off-screen buffers beside the same clip-and-skip as a plain loop on host
// arrays, SDL's blit of an 8-bit surface with a colour key onto another, and
// memcpy of the 16000 sprite bytes. A third of the sprite is transparent, in
// runs as a drawn sprite has them. Argument of the engine: the widest loop it
// may take (0 plain, 1 AVX2, 2 AVX-512).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstring>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/simd/dispatch.h"
#include "host/headless/headless_host.h"
#include "pc/machine.h"

namespace {

constexpr int kW = 160, kH = 100, kX = 80, kY = 50;
constexpr uint8_t kKey = 0;

// The source picture: sprite pixels, and colour 0 in runs of 1 to 15 where
// sin-like blobs leave holes.
uint8_t picture_byte(uint32_t i) {
    const uint32_t x = i % 320, y = i / 320;
    const bool hole = ((x / 7 + y / 5) * 2654435761u >> 28) < 5;
    return hole ? kKey : static_cast<uint8_t>(1 + (x * 3 + y * 5) % 255);
}

void BM_EngineCopyTransparent(benchmark::State& state) {
    const auto width = static_cast<gfx::simd::Width>(state.range(0));
    if (width > gfx::simd::widest()) {
        state.SkipWithError("this processor lacks the loop");
        return;
    }
    gfx::simd::limit(width);
    host::HeadlessHost host;
    pc::Machine machine(host);
    gfx::create_screen(2);
    for (uint32_t i = 0; i < 64000; ++i)
        gfx::tempscreen[static_cast<uint16_t>(i)] = picture_byte(i);
    for (auto _ : state) {
        gfx::copyimmtrasp(gfx::virtualscreen, gfx::tempscreen, kW, kH, 0, 0, kX, kY,
                          static_cast<int8_t>(kKey));
        benchmark::ClobberMemory();
    }
    gfx::simd::limit(gfx::simd::Width::Avx512);
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH);
}
BENCHMARK(BM_EngineCopyTransparent)->Arg(0)->Arg(1)->Arg(2);

// The sprites the programs draw: the example's fish (48 × 24) and square
// (31 × 31), the gallery's fish (23 × 15). Arguments: width, height, loop width.
void BM_EngineCopyTransparentSprite(benchmark::State& state) {
    const auto w = static_cast<int16_t>(state.range(0)), h = static_cast<int16_t>(state.range(1));
    const auto width = static_cast<gfx::simd::Width>(state.range(2));
    if (width > gfx::simd::widest()) {
        state.SkipWithError("this processor lacks the loop");
        return;
    }
    gfx::simd::limit(width);
    host::HeadlessHost host;
    pc::Machine machine(host);
    gfx::create_screen(2);
    for (uint32_t i = 0; i < 64000; ++i)
        gfx::tempscreen[static_cast<uint16_t>(i)] = picture_byte(i);
    for (auto _ : state) {
        gfx::copyimmtrasp(gfx::virtualscreen, gfx::tempscreen, w, h, 0, 0, kX, kY,
                          static_cast<int8_t>(kKey));
        benchmark::ClobberMemory();
    }
    gfx::simd::limit(gfx::simd::Width::Avx512);
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK(BM_EngineCopyTransparentSprite)
    ->ArgsProduct({{48}, {24}, {0, 1, 2}})
    ->ArgsProduct({{31}, {31}, {0, 1, 2}})
    ->ArgsProduct({{23}, {15}, {0, 1, 2}});

// The copy as anyone would write it: rows, a compare and a store a pixel.
void BM_PlainLoop(benchmark::State& state) {
    std::vector<uint8_t> src(64000), dst(64000);
    for (uint32_t i = 0; i < 64000; ++i) src[i] = picture_byte(i);
    for (auto _ : state) {
        for (int j = 0; j < kH; ++j) {
            const uint8_t* in = src.data() + j * 320;
            uint8_t* out = dst.data() + (kY + j) * 320 + kX;
            for (int k = 0; k < kW; ++k) {
                if (in[k] != kKey) out[k] = in[k];
            }
        }
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH);
}
BENCHMARK(BM_PlainLoop);

void BM_SdlBlitColorKey(benchmark::State& state) {
    std::vector<uint8_t> src(64000), dst(64000);
    for (uint32_t i = 0; i < 64000; ++i) src[i] = picture_byte(i);
    SDL_Surface* from =
        SDL_CreateRGBSurfaceWithFormatFrom(src.data(), 320, 200, 8, 320, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface* to =
        SDL_CreateRGBSurfaceWithFormatFrom(dst.data(), 320, 200, 8, 320, SDL_PIXELFORMAT_INDEX8);
    if (from == nullptr || to == nullptr) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    // One palette for both, so the blit is a keyed byte copy and not a mapping.
    SDL_Color colors[256];
    for (int i = 0; i < 256; ++i) colors[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 255};
    SDL_SetPaletteColors(from->format->palette, colors, 0, 256);
    SDL_SetPaletteColors(to->format->palette, colors, 0, 256);
    SDL_SetColorKey(from, SDL_TRUE, kKey);
    SDL_Rect area{0, 0, kW, kH}, place{kX, kY, kW, kH};
    for (auto _ : state) {
        SDL_BlitSurface(from, &area, to, &place);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH);
    SDL_FreeSurface(to);
    SDL_FreeSurface(from);
}
BENCHMARK(BM_SdlBlitColorKey);

void BM_Memcpy16000(benchmark::State& state) {
    std::vector<uint8_t> src(kW * kH, 7), dst(kW * kH);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH);
}
BENCHMARK(BM_Memcpy16000);

}  // namespace
