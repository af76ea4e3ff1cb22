#include "gfx/pcx/pcx.h"
#include "gfx/pcx/picture_file.h"
#include "gfx/pcx/rle_decoder.h"
#include "gfx/video/video.h"

namespace gfx {

// Bounded like write_imm: the body's length is the 16-bit difference of the
// two offsets, and nothing lands at offset 64000 or beyond.
void write_immtrasp(far_ptr<int8_t> image_buf, far_ptr<int8_t> finebuff, uint8_t col_trasp) {
    detail::RleDecoder decoder(virtualscreen, col_trasp);
    decoder.feed(image_buf, static_cast<uint16_t>(finebuff.offset() - image_buf.offset()));
}

// The file steps of pcx, so a missing, short or long file is handled as pcx
// handles it (see picture_file.h).
int16_t pcxtrasp(const char* nomefile, uint8_t col_trasp) {
    detail::PictureFile file(nomefile);
    if (file.status() != detail::PictureFile::Status::Ready) return file.failure_result();

    uint8_t palette[768];
    file.read_palette(palette);
    detail::RleDecoder decoder(virtualscreen, col_trasp);
    file.decode_body(decoder, [&] { set_pal(palette); });
    wait_retrace();
    copyscr(physicalscreen, virtualscreen);
    return 1;
}

}  // namespace gfx
