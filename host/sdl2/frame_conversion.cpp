#include "host/sdl2/frame_conversion.h"

#include "pc/dac.h"

namespace pc {

ArgbTable argb_table(const std::array<DacColor, 256>& dac, uint8_t pixel_mask) {
    ArgbTable table;
    for (int i = 0; i < 256; ++i) {
        const DacColor c = dac[static_cast<uint8_t>(i & pixel_mask)];
        table[i] = 0xFF000000u | uint32_t{expand_6_to_8(c.r)} << 16 | uint32_t{expand_6_to_8(c.g)} << 8 |
                   uint32_t{expand_6_to_8(c.b)};
    }
    return table;
}

void convert_frame_argb(const Frame& frame, void* out, size_t pitch_bytes) {
    const ArgbTable table = argb_table(*frame.dac, frame.pixel_mask);
    const uint8_t* src = frame.pixels;
    auto* row_bytes = static_cast<uint8_t*>(out);
    for (int y = 0; y < kFrameHeight; ++y, src += kFrameWidth, row_bytes += pitch_bytes) {
        auto* row = reinterpret_cast<uint32_t*>(row_bytes);
        for (int x = 0; x < kFrameWidth; ++x) row[x] = table[src[x]];
    }
}

void convert_frame_rgb(const Frame& frame, uint8_t* out) {
    const ArgbTable table = argb_table(*frame.dac, frame.pixel_mask);
    for (int i = 0; i < kFrameWidth * kFrameHeight; ++i, out += 3) {
        const uint32_t argb = table[frame.pixels[i]];
        out[0] = static_cast<uint8_t>(argb >> 16);
        out[1] = static_cast<uint8_t>(argb >> 8);
        out[2] = static_cast<uint8_t>(argb);
    }
}

}  // namespace pc
