/*
 * Copies or fills a block by one of two routes, testing the size first so that short blocks never
 * reach the processor check.
 */
#include "gfx/simd/block_move.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#define WAVE_HAVE_STRING_MOVES 1
#else
#define WAVE_HAVE_STRING_MOVES 0
#endif

namespace gfx::simd {

bool string_moves() {
#if WAVE_HAVE_STRING_MOVES
    // CPUID runs once, on the first call; a processor without leaf 7 makes the query return 0,
    // hence false.
    static const bool erms = [] {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        // Leaf 7, sub-leaf 0: EBX bit 9 is "enhanced rep movsb/stosb".
        return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & (1u << 9)) != 0;
    }();
    return erms;
#else
    return false;
#endif
}

void move_block(uint8_t* to, const uint8_t* from, size_t bytes) {
#if WAVE_HAVE_STRING_MOVES
    if (bytes >= kStringMoveFrom && string_moves()) {
        // The instruction advances both pointers and counts bytes down to 0, so all three are
        // read-write operands; the "memory" clobber keeps the compiler from holding stale bytes
        // across it.
        asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(bytes) : : "memory");
        return;
    }
#endif
    std::memcpy(to, from, bytes);
}

void fill_block(uint8_t* to, uint8_t value, size_t bytes) {
#if WAVE_HAVE_STRING_MOVES
    // 1279 bytes go to memset, 1280 to the string fill if available.
    if (bytes >= kStringMoveFrom && string_moves()) {
        asm volatile("rep stosb" : "+D"(to), "+c"(bytes) : "a"(value) : "memory");
        return;
    }
#endif
    std::memset(to, value, bytes);
}

}  // namespace gfx::simd
