// spritebuffer on any file: bytes 0..1 x, 2..3 y (16-bit, little-endian), byte 4
// bit 0 the pal flag, the rest the file. It draws into virtualscreen's 64000
// bytes only. Where pcxtool's reader reads the file as a run-length picture
// and the rectangle at (x, y) lies in the buffer, the rectangle shows that
// picture (odd widths with their pad bytes passed over), and with the flag
// the registers hold its palette; a sprite's last run may go on past the
// rectangle, so the pixels around it are not judged.
#include "fuzz/expected_picture.h"
#include "fuzz/fuzz_machine.h"
#include "gfx/pcx/pcx.h"
#include "gfx/pcx/pcx_header.h"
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

    const auto picture = fuzzing::picture_of(in.rest(), in.rest_size());
    if (!picture) return 0;
    const pcxtool::PcxHeader h =
        pcxtool::read_layout({in.rest(), in.rest() + in.rest_size()}).header;
    if (h.encoding != 1 || x < 0 || y < 0 || x + picture->width > 320 || y + picture->height > 200)
        return 0;
    const auto screen = fuzzing::guest_bytes(gfx::virtualscreen, 64000);
    for (uint32_t row = 0; row < picture->height; ++row) {
        const size_t at = (static_cast<size_t>(y) + row) * 320 + static_cast<size_t>(x);
        fuzzing::expect_bytes("a sprite row against pcxtool's reader", screen.data() + at,
                              picture->pixels.data() + row * picture->width, 0, picture->width);
    }
    if (pal == 1) fuzzing::expect_palette(fuzzing::registers(), picture->palette);
    return 0;
}
