// Where two dumped runs part: refresh by refresh, each run shows the last
// frame it presented (with that frame's registers) until it presents another,
// and the first refresh at which the two shown states differ, or one run has
// ended or not yet begun while the other shows a frame, is where they part.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/diff/dumped_run.h"

namespace wave_diff {

struct Parting {
    uint64_t refresh = 0;
    std::string what;                 // "frame (1 pixel)", "colour 7", "A has ended", ...
    std::optional<DumpedFrame> a, b;  // the frames shown there (none before a run's first)
    std::optional<DumpedState> state_a, state_b;
};

// Nothing when the runs agree at every refresh to their ends; else where they
// part. False with the reason when a dumped state cannot be read.
bool find_parting(const std::vector<DumpedFrame>& a, const std::vector<DumpedFrame>& b,
                  std::optional<Parting>& parting, std::string& why);

}  // namespace wave_diff
