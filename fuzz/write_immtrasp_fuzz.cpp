// As write_imm_fuzz, after a first byte that is the transparent colour.
#include "fuzz/body_decoder_fuzz.h"
#include "gfx/pcx/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t col_trasp = data[0];
    fuzzing::decode_any_body(data + 1, size - 1, col_trasp,
                             [col_trasp](auto image_buf, auto finebuff) {
                                 gfx::write_immtrasp(image_buf, finebuff, col_trasp);
                             });
    return 0;
}
