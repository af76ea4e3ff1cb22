#include "gfx/simd/dispatch.h"

#include <algorithm>
#include <atomic>

namespace gfx::simd {

namespace {
std::atomic<Width> g_limit{Width::Avx512};
}  // namespace

#if WAVE_HAVE_CLONES
// One build for each of the clones' targets: the compiler makes the same
// resolver for these versions as for the clones, so the loader picks the same.
// (Outside the unnamed namespace: Clang takes versions reached only through
// their resolver for unused functions.)
namespace detail {
__attribute__((target("avx2"))) const char* clone_name() {
    return "avx2";
}
__attribute__((target("default"))) const char* clone_name() {
    return "default";
}
}  // namespace detail
#endif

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

const char* name(Width width) {
    switch (width) {
        case Width::Avx512: return "avx512";
        case Width::Avx2: return "avx2";
        case Width::Portable: break;
    }
    return "portable";
}

const char* vector_clone() {
#if WAVE_HAVE_CLONES
    return detail::clone_name();
#else
    return "default";
#endif
}

}  // namespace gfx::simd
