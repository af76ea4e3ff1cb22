#include "gfx/pcx/pcx.h"
#include "gfx/pcx/rle_decoder.h"
#include "gfx/video/video.h"

namespace gfx {

// The body runs from image_buf up to finebuff inside image_buf's segment: its
// length is the difference of the two 16-bit offsets, so equal pointers decode
// nothing and no pair of pointers can make the walk go round for ever.
void write_imm(far_ptr<int8_t> image_buf, far_ptr<int8_t> finebuff) {
    detail::RleDecoder decoder(virtualscreen);
    decoder.feed(image_buf, static_cast<uint16_t>(finebuff.offset() - image_buf.offset()));
}

}  // namespace gfx
