// A full-frame rotation and zoom: the engine's RotateFullScreenImage beside
// the same fixed-point arithmetic as a plain loop over host arrays, pixman's
// nearest-neighbour affine transform of the same 8-bit picture, and memcpy of
// the 64000 bytes. The angle steps through 0..255, one a frame, as a program
// turns a picture. Arguments: the scale (63 is 1.0, 31 doubles the picture,
// 1009 shrinks it to a 16th).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx/gfx.h"
#include "host/headless/headless_host.h"
#include "pc/machine.h"

namespace {

constexpr uint32_t kPixels = pc::kScreenBytes;

uint8_t picture_byte(uint32_t i) {
    return static_cast<uint8_t>(i * 7 ^ i >> 8);
}

void BM_EngineRotate(benchmark::State& state) {
    host::HeadlessHost host;
    pc::Machine machine(host);
    gfx::create_screen(2);
    gfx::InitTables();
    for (uint32_t i = 0; i < kPixels; ++i)
        gfx::tempscreen[static_cast<uint16_t>(i)] = picture_byte(i);
    const auto scale = static_cast<int16_t>(state.range(0));
    int16_t angle = 0;
    for (auto _ : state) {
        gfx::RotateFullScreenImage(gfx::tempscreen, gfx::virtualscreen, angle, scale);
        angle = static_cast<int16_t>((angle + 1) & 255);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPixels);
}
BENCHMARK(BM_EngineRotate)->Arg(63)->Arg(31)->Arg(1009);

// The routine's arithmetic written out plainly: multiplications per pixel.
void plain_rotate(const uint8_t* image, uint8_t* screen, int c, int s, int S) {
    for (int y = -100; y <= 99; ++y) {
        const int ys = (y * s) >> 10, yc = (y * c) >> 10;
        for (int x = -160; x <= 159; ++x) {
            const int xT = ((((x * c) >> 10) - ys) * S) >> 10;
            const int yT = ((((x * s) >> 10) + yc) * S) >> 10;
            if (xT > -160 && xT < 160 && yT > -100 && yT < 100) {
                screen[(y + 100) * 320 + x + 160] = image[(yT + 100) * 320 + xT + 160];
            }
        }
    }
}

void BM_PlainLoop(benchmark::State& state) {
    gfx::InitTables();
    std::vector<uint8_t> image(kPixels), screen(kPixels);
    for (uint32_t i = 0; i < kPixels; ++i) image[i] = picture_byte(i);
    const int S = gfx::scaleTab[state.range(0)];
    uint8_t turn = 255;
    for (auto _ : state) {
        plain_rotate(image.data(), screen.data(), gfx::cosTab[turn], gfx::sinTab[turn], S);
        --turn;
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPixels);
}
BENCHMARK(BM_PlainLoop)->Arg(63)->Arg(31)->Arg(1009);

// pixman maps destination to source through the inverse matrix, in 16.16
// fixed point: the same turn and scale about the picture's centre.
void BM_PixmanAffine(benchmark::State& state) {
    gfx::InitTables();
    std::vector<uint8_t> image(kPixels), screen(kPixels);
    for (uint32_t i = 0; i < kPixels; ++i) image[i] = picture_byte(i);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8, 320, 200,
                                                   reinterpret_cast<uint32_t*>(image.data()), 320);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8, 320, 200,
                                                   reinterpret_cast<uint32_t*>(screen.data()), 320);
    const double k = gfx::scaleTab[state.range(0)] / 1024.0;
    // source = M · (dest − centre) + centre, M = [a −b; b a], for each turn
    std::vector<pixman_transform_t> turns(256);
    for (int turn = 0; turn < 256; ++turn) {
        const double a = gfx::cosTab[turn] / 1024.0 * k, b = gfx::sinTab[turn] / 1024.0 * k;
        pixman_transform_t& t = turns[static_cast<size_t>(turn)];
        pixman_transform_init_identity(&t);
        t.matrix[0][0] = pixman_double_to_fixed(a);
        t.matrix[0][1] = pixman_double_to_fixed(-b);
        t.matrix[0][2] = pixman_double_to_fixed(160 - 160 * a + 100 * b);
        t.matrix[1][0] = pixman_double_to_fixed(b);
        t.matrix[1][1] = pixman_double_to_fixed(a);
        t.matrix[1][2] = pixman_double_to_fixed(100 - 160 * b - 100 * a);
    }
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
    uint8_t turn = 255;
    for (auto _ : state) {
        pixman_image_set_transform(src, &turns[turn--]);
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, 320, 200);
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPixels);
    pixman_image_unref(dst);
    pixman_image_unref(src);
}
BENCHMARK(BM_PixmanAffine)->Arg(63)->Arg(31)->Arg(1009);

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
