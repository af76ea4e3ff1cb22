// One fire pass over the 320 × 200 field: the engine's move_firebasso beside
// the same arithmetic as a plain loop over a host array, and memcpy of the
// 64000 bytes the pass rewrites.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "gfx/gfx.h"
#include "host/headless/headless_host.h"
#include "pc/machine.h"

namespace {

constexpr uint32_t kPixels = 64000, kRow = 320, kField = kPixels + 2 * kRow;

// A fire that has burnt for a while, so the pass sees the usual mix of heats.
std::vector<uint8_t> warm_field() {
    pc::HeadlessHost host;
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

void BM_EngineFirePass(benchmark::State& state) {
    const std::vector<uint8_t> start = warm_field();
    pc::HeadlessHost host;
    pc::Machine machine(host);
    gfx::create_screen(1);
    dos::far_write(gfx::virtualscreen, start.data(), kField);
    for (auto _ : state) {
        gfx::move_firebasso();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPixels);
}
BENCHMARK(BM_EngineFirePass);

// A frame of the fire as a program runs it: new seed rows, then the pass.
void BM_EngineSeedsAndPass(benchmark::State& state) {
    const std::vector<uint8_t> start = warm_field();
    pc::HeadlessHost host;
    pc::Machine machine(host);
    gfx::create_screen(1);
    dos::far_write(gfx::virtualscreen, start.data(), kField);
    for (auto _ : state) {
        gfx::update_last_lines();
        gfx::move_firebasso();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPixels);
}
BENCHMARK(BM_EngineSeedsAndPass);

// The pass as anyone would write it from its description, on a host array.
void plain_fire_pass(uint8_t* f, int fire_height, int max_height) {
    for (uint32_t x = 0; x < kPixels; ++x) {
        const int v = (f[x + 1] + f[x + kRow - 1] + f[x + kRow] + f[x + kRow + 1]) >> 2;
        if (v < max_height && v != 0) {
            f[x] = static_cast<uint8_t>(v - fire_height);
        } else if (v < 220) {
            f[x] = static_cast<uint8_t>(v + fire_height);
        } else {
            f[x] = static_cast<uint8_t>(v);
        }
    }
}

void BM_PlainLoop(benchmark::State& state) {
    std::vector<uint8_t> field = warm_field();
    for (auto _ : state) {
        plain_fire_pass(field.data(), gfx::FIRE_HEIGHT, gfx::MAX_HEIGHT);
        benchmark::DoNotOptimize(field.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPixels);
}
BENCHMARK(BM_PlainLoop);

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
