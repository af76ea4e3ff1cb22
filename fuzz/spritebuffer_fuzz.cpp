// spritebuffer on any file: bytes 0..1 x, 2..3 y (16-bit, little-endian), byte 4
// bit 0 the pal flag, the rest the file. It draws into virtualscreen's 64000
// bytes only.
#include "fuzz/fuzz_machine.h"
#include "gfx/pcx/pcx.h"
#include "gfx/video/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::ensure_machine();
    fuzzing::InputReader in(data, size);
    const auto x = static_cast<int16_t>(in.word());
    const auto y = static_cast<int16_t>(in.word());
    const auto pal = static_cast<int16_t>(in.byte() & 1);
    const char* file = fuzzing::scratch_file(in.rest(), in.rest_size());
    fuzzing::Run run({fuzzing::bytes_of(gfx::virtualscreen, 64000)});
    gfx::spritebuffer(file, x, y, pal, gfx::virtualscreen);
    run.finish();
    return 0;
}
