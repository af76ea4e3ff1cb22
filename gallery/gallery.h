// The gallery: every effect of the engine on show, one scene at a time.
// Space or Right goes to the next scene, Left back, 1-8 jumps, Esc leaves.
// The pictures are read from the current folder.
#pragma once

#include <cstdint>

namespace gallery {

// The program: 0 after Esc, 1 when the screen buffers cannot be allocated, 2
// when a picture is missing from the current folder (it says which).
int16_t main();

}  // namespace gallery
