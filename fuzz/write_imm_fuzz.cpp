/*
 * Runs write_imm through decode_any_body, with kOpaque where the transparent variant passes a
 * colour.
 */
#include "fuzz/body_decoder_fuzz.h"
#include "gfx/pcx/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::decode_any_body(data, size, fuzzing::kOpaque, [](auto image_buf, auto finebuff) {
        gfx::write_imm(image_buf, finebuff);
    });
    return 0;
}
