// The gallery's golden frames as a short table of hashes: for each scene, the
// colours of a few of its presented frames (as the screen shows them, so a
// changed palette counts as much as a changed pixel), run on a fresh headless
// machine. The table lives in frame_hashes.txt and is changed only on purpose,
// after looking at the frames (gallery_frames DIR dump ...):
//
//   build/release/tests/gallery/gallery_frames gallery hashes > tests/gallery/frame_hashes.txt
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/gallery/gallery_run.h"

namespace gallery_testing {

// The frames of each scene the table holds: with the caption, just after it, later.
inline constexpr uint64_t kHashedFrames[] = {10, 150, 300};

struct FrameHash {
    int scene;  // from 1, as the keys count
    uint64_t frame;
    uint64_t hash;
    friend bool operator==(const FrameHash&, const FrameHash&) = default;
};

// FNV-1a over the frame's 64000 pixels as 8-bit RGB through its DAC.
inline uint64_t frame_hash(const host::CapturedFrame& f) {
    uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](uint8_t v) { h = (h ^ v) * 1099511628211ull; };
    for (size_t i = 0; i < 64000; ++i) {
        const pc::DacColor c = f.dac[f.pixels[i] & f.pixel_mask];
        mix(static_cast<uint8_t>(c.r & 63));
        mix(static_cast<uint8_t>(c.g & 63));
        mix(static_cast<uint8_t>(c.b & 63));
    }
    return h;
}

// The table, scene by scene, each reached with its digit key from a fresh start;
// up to frame `last` of each, on a machine made with `options`.
inline std::vector<FrameHash> gallery_frame_hashes(
    const std::string& folder,
    uint64_t last = kHashedFrames[sizeof kHashedFrames / sizeof kHashedFrames[0] - 1],
    pc::MachineOptions options = {}) {
    std::vector<FrameHash> out;
    for (int scene = 0; scene < 8; ++scene) {
        GalleryRun run(
            folder,
            [&](const host::CapturedFrame& f, int s, uint64_t n) {
                if (s != scene) return true;
                for (const uint64_t at : kHashedFrames) {
                    if (n == at && at <= last) out.push_back({scene + 1, n, frame_hash(f)});
                }
                return n < last;
            },
            false, options);
        if (scene > 0) run.host().type(static_cast<uint8_t>('1' + scene));
        if (run.run() != 0 || run.ran_away()) return {};
    }
    return out;
}

inline std::string format_frame_hash(const FrameHash& h) {
    char line[64];
    std::snprintf(line, sizeof line, "%d %llu %016llx", h.scene,
                  static_cast<unsigned long long>(h.frame),
                  static_cast<unsigned long long>(h.hash));
    return line;
}

}  // namespace gallery_testing
