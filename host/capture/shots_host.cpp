#include "host/capture/shots_host.h"

#include <algorithm>

#include "host/capture/indexed_png.h"

namespace pc {

namespace {

bool parse_number(std::string_view text, uint64_t& value) {
    if (text.empty() || text.size() > 10) return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value >= 1 && value <= kMaxShotFrame;
}

std::string shown(std::string_view text) {
    std::string out(1, '\'');
    out.append(text.substr(0, 20));
    if (text.size() > 20) out.append("...");
    out.push_back('\'');
    return out;
}

}  // namespace

bool ShotList::wants(uint64_t frame) const {
    if (every) return frame % every == 0;
    return std::binary_search(frames.begin(), frames.end(), frame);
}

bool parse_shot_list(std::string_view text, ShotList& list, std::string& why) {
    list = {};
    const std::string expected =
        "expected frame numbers such as 1,50,200 or 'every 70', each 1 to " +
        std::to_string(kMaxShotFrame) + "; found ";
    if (text.starts_with("every ")) {
        if (!parse_number(text.substr(6), list.every)) {
            why = expected + shown(text);
            return false;
        }
        return true;
    }
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        uint64_t n = 0;
        if (!parse_number(text.substr(start, comma - start), n)) {
            why = expected + shown(text.substr(start));
            return false;
        }
        if (list.frames.size() == kMaxShotFrames) {
            why = "at most " + std::to_string(kMaxShotFrames) + " frame numbers";
            return false;
        }
        list.frames.push_back(n);
        start = comma + 1;
    }
    std::sort(list.frames.begin(), list.frames.end());
    list.frames.erase(std::unique(list.frames.begin(), list.frames.end()), list.frames.end());
    return true;
}

void ShotsHost::present(const Frame& frame) {
    ++presented_;
    if (error_.empty() && list_.wants(presented_)) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06llu.png",
                      static_cast<unsigned long long>(presented_));
        std::string why;
        if (write_indexed_png(folder_ + name, frame, why)) {
            ++written_;
        } else {
            error_ = why;
        }
    }
    ForwardingHost::present(frame);
}

}  // namespace pc
