#include "host/capture/frame_list.h"

#include <algorithm>
#include <charconv>

namespace pc {

namespace {

// Beyond any run: 2^40 frames are 500 years at 70 a second.
constexpr uint64_t kLargestFrame = uint64_t{1} << 40;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A frame number 1 .. kLargestFrame, or nullopt.
std::optional<uint64_t> frame_number(std::string_view s) {
    s = trim(s);
    uint64_t n = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (s.empty() || error != std::errc{} || end != s.data() + s.size() || n == 0 ||
        n > kLargestFrame)
        return std::nullopt;
    return n;
}

// A short piece of a bad word, so a long one is not echoed whole.
std::string quoted(std::string_view s) {
    constexpr size_t kShown = 24;
    std::string q(1, '"');
    q.append(s.substr(0, kShown));
    q.append(s.size() > kShown ? "...\"" : "\"");
    return q;
}

}  // namespace

std::optional<FrameList> FrameList::parse(std::string_view text, std::string& why) {
    FrameList list;
    text = trim(text);
    if (text.substr(0, 6) == "every ") {
        const auto n = frame_number(text.substr(6));
        if (!n) {
            why = "expected \"every N\" with N a frame count from 1, not " + quoted(text);
            return std::nullopt;
        }
        list.every_ = *n;
        return list;
    }
    while (true) {
        const size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        const auto n = frame_number(item);
        if (!n) {
            why = "expected frame numbers from 1 separated by commas, or \"every N\", not " +
                  quoted(trim(item));
            return std::nullopt;
        }
        list.frames_.push_back(*n);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    std::sort(list.frames_.begin(), list.frames_.end());
    list.frames_.erase(std::unique(list.frames_.begin(), list.frames_.end()), list.frames_.end());
    return list;
}

bool FrameList::contains(uint64_t frame) const {
    if (every_ != 0) return frame != 0 && frame % every_ == 0;
    return std::binary_search(frames_.begin(), frames_.end(), frame);
}

bool FrameList::done_after(uint64_t frame) const {
    return every_ == 0 && (frames_.empty() || frames_.back() <= frame);
}

}  // namespace pc
