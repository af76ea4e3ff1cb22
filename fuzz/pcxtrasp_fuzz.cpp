// pcxtrasp on any file: byte 0 the transparent colour, the rest the file. It
// draws into virtualscreen and shows it on the video frame; nothing else
// changes but the rows its message, if any, is printed on. Pixels of the transparent colour keep
// what the buffer held; the rest, and the registers, are what the plain decoder and pcxtool's
// reader find in the same bytes.
#include "fuzz/expected_picture.h"
#include "fuzz/fuzz_machine.h"
#include "gfx/pcx/pcx.h"
#include "gfx/video/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::ensure_machine();
    fuzzing::InputReader in(data, size);
    const uint8_t col_trasp = in.byte();
    const char* file = fuzzing::scratch_file(in.rest(), in.rest_size());
    const auto before = fuzzing::guest_bytes(gfx::virtualscreen, 64000);
    const auto frame_before = fuzzing::guest_bytes(gfx::physicalscreen, 64000);
    fuzzing::Run run({fuzzing::bytes_of(gfx::virtualscreen, 64000),
                      fuzzing::bytes_of(gfx::physicalscreen, 64000)});
    const int16_t result = gfx::pcxtrasp(file, col_trasp);
    run.finish();
    const auto screen = fuzzing::guest_bytes(gfx::virtualscreen, 64000);
    fuzzing::check_full_screen_load(in.rest(), in.rest_size(), result, before, screen,
                                    fuzzing::registers(), col_trasp);
    fuzzing::expect_bytes("the video frame", fuzzing::guest_bytes(gfx::physicalscreen, 64000),
                          result == 1 ? screen : frame_before, fuzzing::printed_rows() * 320,
                          64000);
    return 0;
}
