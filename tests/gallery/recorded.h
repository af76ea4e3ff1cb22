// Frames of one gallery scene recorded on the headless machine, and the
// engine set up afresh to draw the same frames by calling its routines directly.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gallery/stage.h"
#include "gfx/gfx.h"
#include "tests/gallery/gallery_run.h"

namespace gallery_testing {

struct Shot {
    std::array<uint8_t, 64000> pixels;
    std::array<pc::DacColor, 256> dac;
    uint64_t ns;  // machine time of the present
};

// Keys and pointer moves for a run, keyed by the scene's present number.
using Script = std::function<void(host::HeadlessHost&, uint64_t number_in_scene)>;

// The scene's first `count` presents (scene counts from 0), reached with its digit key.
inline std::vector<Shot> record_scene(int scene, uint64_t count, const Script& script = {},
                                      bool mouse = false) {
    std::vector<Shot> shots;
    GalleryRun* running = nullptr;
    GalleryRun run(
        GALLERY_DIR,
        [&](const host::CapturedFrame& f, int s, uint64_t n) {
            if (s != scene) return true;
            shots.push_back({f.pixels, f.dac, running->host().virtual_clock().now_ns()});
            if (script) script(running->host(), n);
            return shots.size() < count;
        },
        mouse);
    running = &run;
    if (scene > 0) run.host().type(static_cast<uint8_t>('1' + scene));
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(run.ran_away());
    return shots;
}

// A fresh machine in the pictures' folder with the gallery's three buffers, for
// drawing reference frames with the engine's routines.
class Reference {
public:
    Reference() {
        machine_ = std::make_unique<pc::Machine>(host_);
        EXPECT_EQ(::getcwd(previous_, sizeof previous_), previous_);
        EXPECT_EQ(::chdir(GALLERY_DIR), 0);
        EXPECT_EQ(gfx::create_screen(2), 0);
        sheet = dos::farmalloc(64000);
        gfx::set_vga_mode();
        gallery::sheet = sheet;
    }
    ~Reference() {
        EXPECT_EQ(::chdir(previous_), 0);
        machine_.reset();
    }
    pc::Machine& machine() { return *machine_; }
    host::HeadlessHost& host() { return host_; }
    static std::array<uint8_t, 64000> screen(gfx::far_ptr<uint8_t> p) {
        std::array<uint8_t, 64000> out;
        dos::far_read(out.data(), p, 64000);
        return out;
    }
    std::array<pc::DacColor, 256> dac() { return machine_->dac().entries(); }

    gfx::far_ptr<uint8_t> sheet;

private:
    host::HeadlessHost host_;
    std::unique_ptr<pc::Machine> machine_;
    char previous_[4096];
};

// Whether a and b agree outside the caption's rows (the first kCaptionHeight).
inline testing::AssertionResult same_below_caption(const std::array<uint8_t, 64000>& got,
                                                   const std::array<uint8_t, 64000>& want) {
    for (size_t i = 320 * gallery::kCaptionHeight; i < 64000; ++i) {
        if (got[i] != want[i]) {
            return testing::AssertionFailure() << "pixel (" << i % 320 << ", " << i / 320 << ") is "
                                               << int(got[i]) << ", expected " << int(want[i]);
        }
    }
    return testing::AssertionSuccess();
}

// The first of the first few shots that shows `want`; shots.size() if none.
inline size_t first_showing(const std::vector<Shot>& shots,
                            const std::array<uint8_t, 64000>& want) {
    for (size_t i = 0; i < shots.size() && i < 6; ++i) {
        if (same_below_caption(shots[i].pixels, want)) return i;
    }
    return shots.size();
}

}  // namespace gallery_testing
