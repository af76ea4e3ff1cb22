// fadein on any file: byte 0 picks the pause a step (0..3 ms), the rest is the
// file. The picture goes to virtualscreen, the fade to the registers.
#include "fuzz/fuzz_machine.h"
#include "gfx/palette/fades.h"
#include "gfx/video/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::ensure_machine();
    fuzzing::InputReader in(data, size);
    const auto time = static_cast<int16_t>(in.byte() % 4);
    const char* file = fuzzing::scratch_file(in.rest(), in.rest_size());
    fuzzing::Run run({fuzzing::bytes_of(gfx::virtualscreen, 64000)});
    gfx::fadein(file, time);
    run.finish();
    return 0;
}
