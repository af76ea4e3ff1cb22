// pcxtrasp on any file: byte 0 the transparent colour, the rest the file. It
// draws into virtualscreen and shows it on the video frame; nothing else changes.
#include "fuzz/fuzz_machine.h"
#include "gfx/pcx/pcx.h"
#include "gfx/video/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::ensure_machine();
    fuzzing::InputReader in(data, size);
    const uint8_t col_trasp = in.byte();
    const char* file = fuzzing::scratch_file(in.rest(), in.rest_size());
    fuzzing::Run run({fuzzing::bytes_of(gfx::virtualscreen, 64000),
                      fuzzing::bytes_of(gfx::physicalscreen, 64000)});
    gfx::pcxtrasp(file, col_trasp);
    run.finish();
    return 0;
}
