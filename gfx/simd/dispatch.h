// Vector loops: the compiler's vector types where it has them, and a wider
// variant chosen at run time where the processor offers one.
//
// WAVE_HAVE_VECTOR_EXTENSIONS: GCC and Clang lower __attribute__((vector_size))
// types to whatever the target has (SSE2 on every x86-64, NEON on ARM, plain
// registers elsewhere), so one source serves every build.
// WAVE_HAVE_AVX2_PATH: x86-64 with GCC or Clang, where a function may be built
// for AVX2 on its own (target attribute) and called after a run-time check of
// the processor (__builtin_cpu_supports).
// WAVE_VECTOR_CLONES, put before a function: on x86-64 with GNU ifuncs the
// function is built twice, for AVX2 and for the baseline, and the loader picks
// the one the processor runs; elsewhere it is built once.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define WAVE_HAVE_VECTOR_EXTENSIONS 1
#else
#define WAVE_HAVE_VECTOR_EXTENSIONS 0
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define WAVE_HAVE_AVX2_PATH 1
#else
#define WAVE_HAVE_AVX2_PATH 0
#endif

#if defined(__x86_64__) && defined(__gnu_linux__) && \
    (defined(__clang__) ? __clang_major__ >= 14 : defined(__GNUC__))
#define WAVE_HAVE_CLONES 1
#define WAVE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define WAVE_HAVE_CLONES 0
#define WAVE_VECTOR_CLONES
#endif

#include <cstdint>

namespace gfx::simd {

// The widths of the loops chosen at run time, narrowest first. Avx512 means
// AVX-512 F, BW and VL.
enum class Width : uint8_t { Portable, Avx2, Avx512 };

// The widest this processor runs.
Width widest();
// What the dispatching routines take: the widest, or less if limited.
Width chosen();
// Holds the dispatching routines to `width` at most (tests, benchmarks);
// Width::Avx512 lifts the limit. The WAVE_VECTOR_CLONES functions are picked
// once, by the loader: no limit holds them.
void limit(Width width);

// "portable", "avx2" or "avx512".
const char* name(Width width);
// The build of the WAVE_VECTOR_CLONES functions the loader picked on this
// processor: "avx2" or "default" ("default" too where nothing is cloned).
const char* vector_clone();

}  // namespace gfx::simd
