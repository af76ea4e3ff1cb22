#include "host/capture/mp4_pace.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace host {

namespace {

// What libx264 spends on a pixel of a frame, at the recorder's settings, on
// the wave at its widest (every frame different): 3.0 to 3.3 ns at
// 2880 × 2160 and 3840 × 2880, 4 to 4.4 ns at the small sizes, where the
// fixed costs weigh more; the larger figure, with room.
constexpr double kCpuSecondsAPixel = 3.3e-9;
constexpr double kRefreshesASecond = 125875.0 / 1796.0;
constexpr int64_t kPixelsAThread = 2'000'000;
// The share of the processors the encoder can count on: measured on a shared
// 15-processor machine running two to three times as many busy threads as it
// has processors, the recording got about 2.4 of them; a seventh leaves room.
constexpr double kShareOfProcessors = 1.0 / 7;

unsigned processors_or_these(unsigned processors) {
    return processors ? processors : std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

int mp4_encoding_threads(VideoSize size, unsigned processors) {
    const int64_t pixels = int64_t{size.width} * size.height;
    const int64_t wanted = 1 + (pixels + kPixelsAThread - 1) / kPixelsAThread;
    return int(std::min<int64_t>(wanted, processors_or_these(processors)));
}

int64_t mp4_pixels_keeping_up(unsigned processors) {
    const double cores = processors_or_these(processors) * kShareOfProcessors;
    const int64_t pixels = int64_t(cores / (kCpuSecondsAPixel * kRefreshesASecond));
    const VideoSize usual;
    return std::max(pixels, int64_t{usual.width} * usual.height);
}

VideoSize largest_mp4_keeping_up(unsigned processors) {
    // 4k × 3k with k even: both sides even, 12 k² pixels.
    const int64_t cap = std::min<int64_t>(mp4_pixels_keeping_up(processors),
                                          int64_t{VideoSize::kMaxSide} * VideoSize::kMaxSide);
    int64_t k = int64_t(std::sqrt(double(cap) / 12)) & ~int64_t{1};
    while (k > 2 && 12 * k * k > cap) k -= 2;
    while (4 * k > VideoSize::kMaxSide) k -= 2;
    k = std::max<int64_t>(k, 2);
    return {int(4 * k), int(3 * k)};
}

}  // namespace host
