// One frame of the wave (200 rows into the video frame) at amplitudes 0 (still),
// 8, 20, 50 and 105, beside the plain row copy (200 memcpy calls of 320 bytes
// between the same guest buffers) and memcpy of the 64000 bytes it moves.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "gfx/gfx.h"
#include "host/headless/headless_host.h"
#include "pc/machine.h"
#include "wave_demo/wave.h"

namespace {

void BM_WaveFrame(benchmark::State& state) {
    host::HeadlessHost host;
    pc::Machine machine(host);
    gfx::create_screen(1);
    for (uint32_t i = 0; i < 64000; ++i)
        gfx::virtualscreen[static_cast<uint16_t>(i)] = static_cast<uint8_t>(i);
    wave::MakeSinCos();
    wave::SPEED = static_cast<int16_t>(state.range(0));
    for (auto _ : state) {
        wave::detail::draw_frame();
        benchmark::DoNotOptimize(machine.memory().data()[0xA0000]);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_WaveFrame)->Arg(0)->Arg(8)->Arg(20)->Arg(50)->Arg(105);

// A key press and the 1000 frames after it, as a program (or a timer around
// a run of frames) sees them: the amplitude goes 104, 105, 104, … from one
// iteration to the next, so whatever the frame works out for an amplitude is
// worked out again each time. `frame` is the time of one of those frames.
void BM_WaveFramesAfterAKey(benchmark::State& state) {
    constexpr int kFrames = 1000;
    host::HeadlessHost host;
    pc::Machine machine(host);
    gfx::create_screen(1);
    for (uint32_t i = 0; i < 64000; ++i)
        gfx::virtualscreen[static_cast<uint16_t>(i)] = static_cast<uint8_t>(i);
    wave::MakeSinCos();
    for (auto _ : state) {
        wave::SPEED = wave::SPEED == 105 ? 104 : 105;
        for (int k = 0; k < kFrames; ++k) wave::detail::draw_frame();
        benchmark::DoNotOptimize(machine.memory().data()[0xA0000]);
        benchmark::ClobberMemory();
    }
    state.counters["frame"] = benchmark::Counter(
        kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WaveFramesAfterAKey);

void BM_Memcpy64000(benchmark::State& state) {
    std::vector<uint8_t> src(64000, 7), dst(64000);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_Memcpy64000);

// The same bytes the still wave moves, as 200 host memcpy calls of 320 bytes
// between the emulated PC's off-screen buffer and its video frame.
void BM_RowMemcpyBetweenGuestBuffers(benchmark::State& state) {
    host::HeadlessHost host;
    pc::Machine machine(host);
    uint8_t* ram = machine.memory().data();
    const uint8_t* src = ram + 0x10000;
    uint8_t* dst = ram + 0xA0000;
    for (auto _ : state) {
        for (int row = 0; row < 200; ++row) std::memcpy(dst + row * 320, src + row * 320, 320);
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_RowMemcpyBetweenGuestBuffers);

// One memcpy of the 64000 bytes between the same two guest buffers: the floor
// for this layout (the buffers lie a multiple of 64 KiB apart).
void BM_Memcpy64000BetweenGuestBuffers(benchmark::State& state) {
    host::HeadlessHost host;
    pc::Machine machine(host);
    gfx::create_screen(1);
    uint8_t* ram = machine.memory().data();
    const uint8_t* src = ram + gfx::virtualscreen.linear();
    uint8_t* dst = ram + 0xA0000;
    for (auto _ : state) {
        std::memcpy(dst, src, 64000);
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_Memcpy64000BetweenGuestBuffers);

// Three zeroed 64 KiB blocks on a page boundary, like the guest's segments.
struct FreePageAligned {
    void operator()(uint8_t* p) const { ::operator delete[](p, std::align_val_t{4096}); }
};
using PageAlignedBytes = std::unique_ptr<uint8_t[], FreePageAligned>;
PageAlignedBytes page_aligned_bytes() {
    return PageAlignedBytes(new (std::align_val_t{4096}) uint8_t[0x30000]());
}

// The 64000 bytes in contiguous pieces of `range(0)` bytes, on cache lines
// three rows apart modulo 4 KiB as a wave row's source and destination are:
// what moving a frame in pieces of the wave's sizes costs (about 30 a frame at
// amplitude 105, of 1–3 KiB) with nothing to work out. The wave cannot be
// cheaper than this; the gap to one memcpy is the processor's, per move.
void BM_Memcpy64000InPieces(benchmark::State& state) {
    const PageAlignedBytes bytes = page_aligned_bytes();
    const uint8_t* src = bytes.get();
    uint8_t* dst = bytes.get() + 0x10000 + 3 * 320;
    const auto piece = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        for (uint32_t at = 0; at < 64000; at += piece)
            std::memcpy(dst + at, src + at, std::min(piece, 64000 - at));
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_Memcpy64000InPieces)->Arg(1280)->Arg(1920)->Arg(2560);

#if defined(__x86_64__)
// The same pieces by the processor's string move, which memcpy takes only from
// about 2 KiB on: the cheapest way to move them on processors with fast
// string moves.
void BM_StringMove64000InPieces(benchmark::State& state) {
    const PageAlignedBytes bytes = page_aligned_bytes();
    const auto piece = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        for (uint32_t at = 0; at < 64000; at += piece) {
            const uint8_t* src = bytes.get() + at;
            uint8_t* dst = bytes.get() + 0x10000 + 3 * 320 + at;
            size_t n = std::min(piece, 64000 - at);
            asm volatile("rep movsb" : "+D"(dst), "+S"(src), "+c"(n) : : "memory");
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_StringMove64000InPieces)->Arg(1280)->Arg(1920)->Arg(2560);
#endif

// Reading both buffers and writing nothing (memcmp of two equal ones): the
// floor of any frame that looks at its rows before writing them.
void BM_Memcmp64000(benchmark::State& state) {
    std::vector<uint8_t> a(64000, 7), b(64000, 7);
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::memcmp(a.data(), b.data(), a.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_Memcmp64000);

}  // namespace
