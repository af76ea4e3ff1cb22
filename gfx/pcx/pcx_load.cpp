#include "gfx/pcx/pcx.h"
#include "gfx/pcx/picture_file.h"
#include "gfx/video/video.h"

namespace gfx {

int16_t pcx(const char* nomefile) {
    detail::PictureFile file(nomefile);
    if (file.status() != detail::PictureFile::Status::Ready) return file.failure_result();

    uint8_t palette[768];
    file.read_palette(palette);
    detail::RleDecoder decoder(virtualscreen);
    // The registers take the palette before any pixel is decoded.
    file.decode_body(decoder, [&] { set_pal(palette); });
    wait_retrace();
    return 1;
}

}  // namespace gfx
