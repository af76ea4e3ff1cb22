// fadein on any file: byte 0 picks the pause a step (0..3 ms) and the vector
// loops' width (see LoopWidth), the rest is the file. The picture goes to virtualscreen, the fade
// to the registers, which end on the file's palette. Both are what the plain decoder and pcxtool's
// reader find in the same bytes.
#include "fuzz/expected_picture.h"
#include "fuzz/fuzz_machine.h"
#include "gfx/palette/fades.h"
#include "gfx/video/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::ensure_machine();
    fuzzing::InputReader in(data, size);
    const uint8_t choice = in.byte();
    const auto time = static_cast<int16_t>(choice % 4);
    const fuzzing::LoopWidth width(choice / 4u);
    const char* file = fuzzing::scratch_file(in.rest(), in.rest_size());
    const auto before = fuzzing::guest_bytes(gfx::virtualscreen, 64000);
    fuzzing::Run run({fuzzing::bytes_of(gfx::virtualscreen, 64000)});
    const int16_t result = gfx::fadein(file, time);
    run.finish();
    fuzzing::check_full_screen_load(in.rest(), in.rest_size(), result, before,
                                    fuzzing::guest_bytes(gfx::virtualscreen, 64000),
                                    fuzzing::registers());
    return 0;
}
