// Which presented frames a run writes out: "1,50,200" (frame numbers, counted
// from 1) or "every 70" (frames 70, 140, ...).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class FrameList {
public:
    // Parses `text`; nullopt with the reason in `why`.
    static std::optional<FrameList> parse(std::string_view text, std::string& why);

    bool contains(uint64_t frame) const;
    // True when no frame after `frame` is listed (nothing more to write).
    bool done_after(uint64_t frame) const;

private:
    std::vector<uint64_t> frames_;  // sorted, unique; empty when `every_`
    uint64_t every_ = 0;
};

}  // namespace pc
