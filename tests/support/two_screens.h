// A machine whose off-screen buffer holds a picture and whose video frame holds
// something else, with a sentinel in both segments' bytes past 63999: for
// effects that move pixels between the two.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "gfx/video/video.h"
#include "tests/support/headless_machine.h"
#include "tests/support/guest_slack.h"

namespace testing_support {

inline uint8_t picture_byte(uint32_t offset) {
    return static_cast<uint8_t>(offset * 7 ^ offset >> 8);
}
inline uint8_t old_byte(uint32_t offset) {
    return static_cast<uint8_t>(offset * 13 + 0x5A);
}
inline constexpr uint8_t kSlack = 0xC3;

class TwoScreens : public HeadlessMachine {
protected:
    void SetUp() override {
        HeadlessMachine::SetUp();
        ASSERT_EQ(gfx::create_screen(1), 0);
        claim_slack(gfx::virtualscreen);
        fill();
    }
    void fill() {
        for (uint32_t i = 0; i < 0x10000; ++i) {
            gfx::virtualscreen[static_cast<uint16_t>(i)] = i < 64000 ? picture_byte(i) : kSlack;
            gfx::physicalscreen[static_cast<uint16_t>(i)] = i < 64000 ? old_byte(i) : kSlack;
        }
    }
    uint8_t frame(uint32_t offset) { return gfx::physicalscreen[static_cast<uint16_t>(offset)]; }
    uint8_t buffer(uint32_t offset) { return gfx::virtualscreen[static_cast<uint16_t>(offset)]; }
    void expect_slack_untouched() {
        for (uint32_t o = 64000; o < 0x10000; ++o) {
            ASSERT_EQ(frame(o), kSlack) << "frame " << o;
            ASSERT_EQ(buffer(o), kSlack) << "virtualscreen " << o;
        }
    }
};

}  // namespace testing_support
