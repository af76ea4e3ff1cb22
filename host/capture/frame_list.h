// Which presented frames a run writes out (--shots, --dump-state): "1,50,200"
// (frame numbers, counted from 1 as the program presents them) or "every 70"
// (frames 70, 140, ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

struct FrameList {
    std::vector<uint64_t> frames;  // ascending, each once
    uint64_t every = 0;            // every N-th frame: N, 2N, ...
    bool empty() const { return frames.empty() && every == 0; }
    bool wants(uint64_t frame) const;
    // True when no frame after `frame` is listed (nothing more to write).
    bool done_after(uint64_t frame) const;
};

inline constexpr size_t kMaxListedFrames = 10'000;
inline constexpr uint64_t kMaxListedFrame = 1'000'000'000;

// "1,50,200" (at most kMaxListedFrames numbers, each 1..kMaxListedFrame, spaces
// around them allowed) or "every N"; false with the reason, which quotes at
// most a short piece of the text.
bool parse_frame_list(std::string_view text, FrameList& list, std::string& why);

}  // namespace host

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace pc {
using FrameList [[deprecated("now host::FrameList")]] = host::FrameList;
[[deprecated("now host::kMaxListedFrames")]] inline constexpr auto kMaxListedFrames =
    host::kMaxListedFrames;
[[deprecated("now host::kMaxListedFrame")]] inline constexpr auto kMaxListedFrame =
    host::kMaxListedFrame;
template <typename... Args>
[[deprecated("now host::parse_frame_list")]] auto parse_frame_list(Args&&... args)
    -> decltype(host::parse_frame_list(std::forward<Args>(args)...)) {
    return host::parse_frame_list(std::forward<Args>(args)...);
}
}  // namespace pc
