// Telling AddressSanitizer and valgrind which guest bytes belong to no one.
//
// Guest memory is one host array, so neither tool sees a heap block's end: an
// offset past a block runs on into its segment's slack. In builds made with
// WAVE_POISON_GUEST_MEMORY the heap marks every byte no live allocation owns
// (past each block's requested size, free segments) as unaddressable, and a new
// block as addressable but unfilled; a read or write there is then reported with
// its stack. Elsewhere these calls do nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc::poison {

// Reads and writes here are errors.
void unowned(const uint8_t* bytes, size_t count);
// Addressable; its contents are undefined until written (valgrind tells).
void owned_unfilled(const uint8_t* bytes, size_t count);
// Addressable and defined.
void owned(const uint8_t* bytes, size_t count);
// Whether the build marks unowned bytes at all.
bool enabled();

}  // namespace pc::poison
