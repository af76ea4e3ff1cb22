#include "gfx/simd/dispatch.h"

#include <algorithm>
#include <atomic>

namespace gfx::simd {

namespace {
std::atomic<Width> g_limit{Width::Avx512};
}

Width widest() {
#if WAVE_HAVE_AVX2_PATH
    static const Width width = __builtin_cpu_supports("avx512f") &&
                                       __builtin_cpu_supports("avx512bw") &&
                                       __builtin_cpu_supports("avx512vl")
                                   ? Width::Avx512
                               : __builtin_cpu_supports("avx2") ? Width::Avx2
                                                                : Width::Portable;
    return width;
#else
    return Width::Portable;
#endif
}

Width chosen() {
    return std::min(widest(), g_limit.load(std::memory_order_relaxed));
}

void limit(Width width) {
    g_limit.store(width, std::memory_order_relaxed);
}

}  // namespace gfx::simd
