// pcx on any file: the picture goes to virtualscreen's 64000 bytes, the palette
// to the registers, and nothing else changes.
#include "fuzz/fuzz_machine.h"
#include "gfx/pcx/pcx.h"
#include "gfx/video/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::ensure_machine();
    const char* file = fuzzing::scratch_file(data, size);
    fuzzing::Run run({fuzzing::bytes_of(gfx::virtualscreen, 64000)});
    gfx::pcx(file);
    run.finish();
    return 0;
}
