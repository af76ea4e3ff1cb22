// The picture the wave demo shows: a sunset over the sea under the title
// "WAVE DEMO", 320×200 in 256 colours. It is drawn from nothing but integer
// and plain double arithmetic, so every build draws the same pixels.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/video_frame.h"

namespace picture {

struct IndexedPicture {
    static constexpr uint16_t kWidth = pc::kScreenWidth;
    static constexpr uint16_t kHeight = pc::kScreenHeight;
    std::vector<uint8_t> pixels;         // kWidth × kHeight indices, top row first
    std::array<uint8_t, 768> palette{};  // 256 RGB triples, 8 bits a channel
};

IndexedPicture make_wave_picture();

}  // namespace picture
