// A recorded frame as an MP4's picture: the Y, Cb and Cr planes of 4:2:0
// video at any even size, straight from the 320 × 200 indexes.
//
// The 256 colours are turned into BT.709 limited-range Y, Cb and Cr once for
// each palette (a frame whose palette is the last one's reuses them), and the
// planes are filled by nearest neighbour through column and row maps made once
// for the size: each video pixel takes the frame pixel under its centre. A
// video row whose source row is the row above's is a copy of it, so the work
// a frame is about one lookup a pixel of the 200 distinct rows, then copies.
// Each Cb and Cr sample is the mean of the 2 × 2 video pixels it covers
// (centred), rounded once; no RGB picture at the video's size is ever made.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/capture/recorded_picture.h"

namespace host {

// One colour in BT.709, limited range: Y 16..235, Cb and Cr 16..240, each
// rounded to the nearest.
struct Ycbcr {
    uint8_t y, cb, cr;
};
Ycbcr bt709_limited(uint8_t r, uint8_t g, uint8_t b);

class YuvPlanes {
public:
    // `width` and `height` even, at least 2.
    YuvPlanes(int width, int height);

    // Writes `picture` into the three planes (Y at width × height, Cb and Cr
    // at half that each way), each row `strides[i]` bytes after the last.
    void write(const RecordedPicture& picture, uint8_t* const planes[3], const int strides[3]);

private:
    void take_colours(const std::array<uint8_t, 768>& colours);

    int width_, height_;
    std::vector<uint16_t> column_, row_;                 // the source of each video column, row
    std::vector<uint16_t> left_, right_, top_, bottom_;  // a chroma sample's 2 × 2 sources
    bool have_colours_ = false;
    std::array<uint8_t, 768> colours_{};
    std::array<uint8_t, 256> luma_{};
    // Cb and Cr of each index in 1/64ths, Cb in the low 16 bits and Cr in the
    // high: four of them add up without one spilling into the other.
    std::array<uint32_t, 256> chroma_{};
};

}  // namespace host
