/*
 * Parses a choice of frames, either a list of numbers or a repeating interval, and answers which
 * frames it includes. The parser leaves the list sorted and without duplicates, which wants()
 * needs for its binary search and done_after() for taking the last entry as the largest.
 */
#include "host/capture/frame_list.h"

#include <algorithm>

namespace host {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool parse_number(std::string_view text, uint64_t& value) {
    text = trim(text);
    // Ten digits are enough for the largest allowed number and cannot overflow 64 bits.
    if (text.empty() || text.size() > 10) return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value >= 1 && value <= kMaxListedFrame;
}

std::string shown(std::string_view text) {
    std::string out(1, '\'');
    out.append(text.substr(0, 20));
    if (text.size() > 20) out.append("...");
    out.push_back('\'');
    return out;
}

}  // namespace

bool FrameList::wants(uint64_t frame) const {
    // Zero is excluded because 0 % every is 0 and would otherwise match.
    if (every) return frame != 0 && frame % every == 0;
    return std::binary_search(frames.begin(), frames.end(), frame);
}

bool FrameList::done_after(uint64_t frame) const {
    return every == 0 && (frames.empty() || frames.back() <= frame);
}

bool parse_frame_list(std::string_view text, FrameList& list, std::string& why) {
    list = {};
    text = trim(text);
    const std::string expected =
        "expected frame numbers such as 1,50,200 or 'every 70', each 1 to " +
        std::to_string(kMaxListedFrame) + "; found ";
    if (text.starts_with("every ")) {
        if (!parse_number(text.substr(6), list.every)) {
            why = expected + shown(text);
            return false;
        }
        return true;
    }
    size_t start = 0;
    // The <= lets an empty last piece be parsed and refused: "1," leaves start at 2, the text's
    // size. For "1,50" start goes 0, 2, 5 and the loop ends.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        uint64_t n = 0;
        if (!parse_number(text.substr(start, comma - start), n)) {
            why = expected + shown(text.substr(start));
            return false;
        }
        // The limit counts numbers as typed, before duplicates are removed.
        if (list.frames.size() == kMaxListedFrames) {
            why = "at most " + std::to_string(kMaxListedFrames) + " frame numbers";
            return false;
        }
        list.frames.push_back(n);
        start = comma + 1;
    }
    std::sort(list.frames.begin(), list.frames.end());
    list.frames.erase(std::unique(list.frames.begin(), list.frames.end()), list.frames.end());
    return true;
}

}  // namespace host
