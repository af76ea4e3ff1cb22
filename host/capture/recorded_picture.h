// A presented frame as the recorders keep it: its palette indexes and the
// colours they stand for, the DAC registers through the pixel mask widened
// from 6 bits to 8 as the window shows them.
#pragma once

#include <array>
#include <cstdint>

#include "pc/host.h"

namespace host {

struct RecordedPicture {
    std::array<uint8_t, pc::kScreenBytes> pixels{};
    std::array<uint8_t, 768> colours{};  // 8-bit RGB, by index

    void take(const pc::Frame& frame);
    // The colours of the pixel at `offset`: 3 bytes, R G B.
    const uint8_t* rgb_at(size_t offset) const { return &colours[3 * size_t{pixels[offset]}]; }
    bool operator==(const RecordedPicture&) const = default;
};

}  // namespace host
