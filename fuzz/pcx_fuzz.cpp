// pcx on any file: the picture goes to virtualscreen's 64000 bytes, the palette
// to the registers, and nothing else changes. The picture and the registers are
// those the plain decoder and pcxtool's reader find in the same bytes. The
// file's length picks the vector loops' width (see LoopWidth).
#include "fuzz/expected_picture.h"
#include "fuzz/fuzz_machine.h"
#include "gfx/pcx/pcx.h"
#include "gfx/video/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::ensure_machine();
    const char* file = fuzzing::scratch_file(data, size);
    const auto before = fuzzing::guest_bytes(gfx::virtualscreen, 64000);
    fuzzing::Run run({fuzzing::bytes_of(gfx::virtualscreen, 64000)});
    const fuzzing::LoopWidth width(static_cast<uint32_t>(size));
    const int16_t result = gfx::pcx(file);
    run.finish();
    fuzzing::check_full_screen_load(data, size, result, before,
                                    fuzzing::guest_bytes(gfx::virtualscreen, 64000),
                                    fuzzing::registers());
    return 0;
}
