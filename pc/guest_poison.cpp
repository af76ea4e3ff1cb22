/*
 * Passes ownership changes of guest bytes on to AddressSanitizer and valgrind's memcheck, each
 * where its header is found. Without WAVE_POISON_GUEST_MEMORY the marking functions only discard
 * their arguments.
 */
#include "pc/guest_poison.h"

#if defined(WAVE_POISON_GUEST_MEMORY)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define WAVE_HAS_MEMCHECK 1
#endif
#endif

#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(a, n) ((void)(a), (void)(n))
#define ASAN_UNPOISON_MEMORY_REGION(a, n) ((void)(a), (void)(n))
#endif

namespace pc::poison {

void unowned(const uint8_t* bytes, size_t count) {
#if defined(WAVE_POISON_GUEST_MEMORY)
    ASAN_POISON_MEMORY_REGION(bytes, count);
#if defined(WAVE_HAS_MEMCHECK)
    VALGRIND_MAKE_MEM_NOACCESS(bytes, count);
#endif
#else
    (void)bytes, (void)count;
#endif
}

void owned_unfilled(const uint8_t* bytes, size_t count) {
#if defined(WAVE_POISON_GUEST_MEMORY)
    // AddressSanitizer knows only addressable or not; that the bytes are still unfilled reaches
    // memcheck alone.
    ASAN_UNPOISON_MEMORY_REGION(bytes, count);
#if defined(WAVE_HAS_MEMCHECK)
    VALGRIND_MAKE_MEM_UNDEFINED(bytes, count);
#endif
#else
    (void)bytes, (void)count;
#endif
}

void owned(const uint8_t* bytes, size_t count) {
#if defined(WAVE_POISON_GUEST_MEMORY)
    ASAN_UNPOISON_MEMORY_REGION(bytes, count);
#if defined(WAVE_HAS_MEMCHECK)
    VALGRIND_MAKE_MEM_DEFINED(bytes, count);
#endif
#else
    (void)bytes, (void)count;
#endif
}

// Reports the build flag alone: true even when neither tool's header was found.
bool enabled() {
#if defined(WAVE_POISON_GUEST_MEMORY)
    return true;
#else
    return false;
#endif
}

}  // namespace pc::poison
