// What differs between two states of the machine, in words, and as a picture.
#pragma once

#include <string>
#include <vector>

#include "tools/diff/dumped_run.h"

namespace wave_diff {

// "frame (3 pixels), colour 7, pixel mask, text (row 2)"; empty when the
// states agree. Pixels count where the indexes differ; colours where a
// register differs; the text screen names its first row that differs (or its
// attributes' row, or "text mode" when one run is in text mode and the other not).
std::string describe_difference(const DumpedState& a, const DumpedState& b);

// 320 × 200 RGB: B's frame as shown (through its mask and registers) at a
// quarter of its brightness, and in full magenta every pixel whose shown
// colour or index differs between A and B.
std::vector<uint8_t> difference_picture(const DumpedState& a, const DumpedState& b);

inline constexpr uint8_t kMarked[3] = {255, 0, 255};

}  // namespace wave_diff
