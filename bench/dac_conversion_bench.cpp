// One 320 × 200 frame into 32-bit pixels: the window host's conversion through
// each of its paths, the plain one-lookup-per-pixel loop, SDL's blit
// from an 8-bit paletted surface, and memcpy of the 64000 index bytes as the
// floor. Each runs with a palette that stays and with one that changes every
// frame, every second and every fourth frame, as a fade's steps do; for SDL a
// change is SDL_SetPaletteColors before the blit.
//
// Arguments: picture (0: neighbours 7 apart, 1: smooth), frames a palette
// lasts (0: for ever), and for ours the path (0 lookup, 1 pair table once a
// palette stays).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "host/sdl2/frame_conversion.h"
#include "pc/dac.h"

namespace {

constexpr size_t kPixels = size_t{pc::kScreenWidth} * pc::kScreenHeight;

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
    // One step of a fade to black and back: the registers scaled by 64 − |step|.
    void fade_step(int64_t step, std::array<pc::DacColor, 256>& out) const {
        const int level = static_cast<int>(step % 64);
        for (int i = 0; i < 256; ++i) {
            out[i] = {uint8_t(dac[i].r * level / 63), uint8_t(dac[i].g * level / 63),
                      uint8_t(dac[i].b * level / 63)};
        }
    }
};

// Our output rows start where the SDL surface's do: on a 64-byte boundary.
struct alignas(64) OutputFrame {
    uint32_t pixels[kPixels];
};

// Whether frame `n` brings a new palette when one lasts `every` frames.
bool palette_changes(int64_t n, int64_t every) {
    return every > 0 && n % every == 0;
}

void OurConversion(benchmark::State& state) {
    const TestFrame frame(state.range(0));
    const int64_t every = state.range(1);
    const auto path = static_cast<host::ConversionPath>(state.range(2));
    std::array<pc::DacColor, 256> dac = frame.dac;
    const auto out = std::make_unique<OutputFrame>();
    int64_t n = 0;
    for (auto _ : state) {
        if (palette_changes(n, every)) frame.fade_step(n / every, dac);
        ++n;
        host::convert_frame_argb(pc::Frame{frame.pixels.data(), &dac, 0xFF}, out->pixels,
                                 pc::kScreenWidth * sizeof(uint32_t), path);
        benchmark::DoNotOptimize(out->pixels);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}
BENCHMARK(OurConversion)->ArgsProduct({{0, 1}, {0, 1, 2, 4}, {0, 1}});

// One lookup per pixel through a 256-entry table, as anyone would write it.
void PlainLoop(benchmark::State& state) {
    const TestFrame frame(state.range(0));
    const auto out = std::make_unique<OutputFrame>();
    for (auto _ : state) {
        const host::ArgbTable table = host::argb_table(frame.dac, 0xFF);
        for (size_t i = 0; i < kPixels; ++i) out->pixels[i] = table[frame.pixels[i]];
        benchmark::DoNotOptimize(out->pixels);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}
BENCHMARK(PlainLoop)->Arg(0)->Arg(1);

void SdlBlitSurface(benchmark::State& state) {
    const TestFrame frame(state.range(0));
    const int64_t every = state.range(1);
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(frame.pixels.data()),
                                                          pc::kScreenWidth, pc::kScreenHeight, 8,
                                                          pc::kScreenWidth, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, pc::kScreenWidth, pc::kScreenHeight, 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
    if (src == nullptr || dst == nullptr) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    std::array<pc::DacColor, 256> dac = frame.dac;
    std::array<SDL_Color, 256> colors{};
    const auto set_colors = [&] {
        for (int i = 0; i < 256; ++i) {
            const pc::DacColor c = dac[i];
            colors[i] = {pc::expand_6_to_8(c.r), pc::expand_6_to_8(c.g), pc::expand_6_to_8(c.b),
                         255};
        }
        SDL_SetPaletteColors(src->format->palette, colors.data(), 0, 256);
    };
    set_colors();
    int64_t n = 0;
    for (auto _ : state) {
        if (palette_changes(n, every)) {
            frame.fade_step(n / every, dac);
            set_colors();
        }
        ++n;
        SDL_BlitSurface(src, nullptr, dst, nullptr);
        benchmark::DoNotOptimize(dst->pixels);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixels));
    SDL_FreeSurface(dst);
    SDL_FreeSurface(src);
}
BENCHMARK(SdlBlitSurface)->ArgsProduct({{0, 1}, {0, 1, 2, 4}});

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
