// One fire pass over the 320 × 200 field: the engine's move_firebasso beside
// the same arithmetic as a plain loop over a host array, and memcpy of the
// 64000 bytes the pass rewrites. Every pass starts from the same burning field
// (copied back before each pass, the copy timed with it), so none drifts into
// a cold or a saturated field; a program's frame, new seed rows and the pass,
// is timed too. The argument is the widest loop the engine (and the plain
// loop) may take (0 plain vectors, 1 AVX2, 2 AVX-512).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/simd/dispatch.h"
#include "host/headless/headless_host.h"
#include "pc/machine.h"

namespace {

constexpr uint32_t kPixels = pc::kScreenBytes, kRow = pc::kScreenWidth, kField = kPixels + 2 * kRow;

// A fire that has burnt for a while, so the pass sees the usual mix of heats.
std::vector<uint8_t> warm_field() {
    host::HeadlessHost host;
    pc::Machine machine(host);
    gfx::create_screen(1);
    for (uint32_t i = 0; i < kField; ++i) gfx::virtualscreen[static_cast<uint16_t>(i)] = 0;
    for (int pass = 0; pass < 300; ++pass) {
        gfx::update_last_lines();
        gfx::move_firebasso();
    }
    std::vector<uint8_t> field(kField);
    dos::far_read(field.data(), gfx::virtualscreen, kField);
    return field;
}

bool limit_width(benchmark::State& state) {
    const auto width = static_cast<gfx::simd::Width>(state.range(0));
    if (width > gfx::simd::widest()) {
        state.SkipWithError("this processor lacks the loop");
        return false;
    }
    gfx::simd::limit(width);
    return true;
}

void BM_EngineFirePass(benchmark::State& state) {
    if (!limit_width(state)) return;
    const std::vector<uint8_t> start = warm_field();
    host::HeadlessHost host;
    pc::Machine machine(host);
    gfx::create_screen(1);
    uint8_t* field = machine.memory().data() + gfx::virtualscreen.linear();
    for (auto _ : state) {
        std::memcpy(field, start.data(), kField);
        gfx::move_firebasso();
        benchmark::ClobberMemory();
    }
    gfx::simd::limit(gfx::simd::Width::Avx512);
    state.SetBytesProcessed(int64_t(state.iterations()) * kPixels);
}
BENCHMARK(BM_EngineFirePass)->Arg(0)->Arg(1)->Arg(2);

// A frame of the fire as a program runs it: new seed rows, then the pass.
void BM_EngineSeedsAndPass(benchmark::State& state) {
    if (!limit_width(state)) return;
    const std::vector<uint8_t> start = warm_field();
    host::HeadlessHost host;
    pc::Machine machine(host);
    gfx::create_screen(1);
    dos::far_write(gfx::virtualscreen, start.data(), kField);
    for (auto _ : state) {
        gfx::update_last_lines();
        gfx::move_firebasso();
        benchmark::ClobberMemory();
    }
    gfx::simd::limit(gfx::simd::Width::Avx512);
    state.SetBytesProcessed(int64_t(state.iterations()) * kPixels);
}
BENCHMARK(BM_EngineSeedsAndPass)->Arg(0)->Arg(1)->Arg(2);

// The pass as anyone would write it from its description, on a host array,
// in the form the compiler turns into vector code, and built as the engine's
// loops are: for AVX-512, AVX2 and the baseline. The build is chosen by the
// same width as the engine's loops (not by a load-time clone, which would
// take the widest whatever the engine is held to).
[[gnu::always_inline]] inline void plain_fire_pass(uint8_t* __restrict f, uint8_t fire_height,
                                                   uint8_t max_height) {
    for (uint32_t x = 0; x < kPixels; ++x) {
        const auto v =
            static_cast<uint8_t>((f[x + 1] + f[x + kRow - 1] + f[x + kRow] + f[x + kRow + 1]) >> 2);
        const auto cooled = static_cast<uint8_t>(v - fire_height);
        const auto heated = static_cast<uint8_t>(v < 220 ? v + fire_height : v);
        f[x] = v < max_height && v != 0 ? cooled : heated;
    }
}

using PlainPass = void (*)(uint8_t*, uint8_t, uint8_t);

void plain_fire_pass_baseline(uint8_t* f, uint8_t fire_height, uint8_t max_height) {
    plain_fire_pass(f, fire_height, max_height);
}

#if WAVE_HAVE_AVX2_PATH
__attribute__((target("avx2"))) void plain_fire_pass_avx2(uint8_t* f, uint8_t fire_height,
                                                          uint8_t max_height) {
    plain_fire_pass(f, fire_height, max_height);
}

__attribute__((target("arch=x86-64-v4"))) void plain_fire_pass_avx512(uint8_t* f,
                                                                      uint8_t fire_height,
                                                                      uint8_t max_height) {
    plain_fire_pass(f, fire_height, max_height);
}
#endif

PlainPass plain_pass_for(gfx::simd::Width width) {
#if WAVE_HAVE_AVX2_PATH
    if (width == gfx::simd::Width::Avx512) return plain_fire_pass_avx512;
    if (width == gfx::simd::Width::Avx2) return plain_fire_pass_avx2;
#endif
    (void)width;
    return plain_fire_pass_baseline;
}

void BM_PlainLoop(benchmark::State& state) {
    if (!limit_width(state)) return;
    const PlainPass pass = plain_pass_for(gfx::simd::chosen());
    gfx::simd::limit(gfx::simd::Width::Avx512);
    const std::vector<uint8_t> start = warm_field();
    std::vector<uint8_t> field(kField);
    for (auto _ : state) {
        std::memcpy(field.data(), start.data(), kField);
        pass(field.data(), static_cast<uint8_t>(gfx::FIRE_HEIGHT),
             static_cast<uint8_t>(gfx::MAX_HEIGHT));
        benchmark::DoNotOptimize(field.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPixels);
}
BENCHMARK(BM_PlainLoop)->Arg(0)->Arg(1)->Arg(2);

void BM_Memcpy64000(benchmark::State& state) {
    std::vector<uint8_t> src(kPixels, 7), dst(kPixels);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kPixels);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPixels);
}
BENCHMARK(BM_Memcpy64000);

}  // namespace
