// Machine time that follows the display's vsync: held at the end of a refresh
// for a slow display, moved on at each vsync for a fast one, free without vsyncs.
#include "host/sdl2/display_clock.h"

#include <gtest/gtest.h>

namespace host {
namespace {

constexpr uint64_t F = DisplayTimeline::kFrameNs;

TEST(DisplayTimeline, EachMachineRefreshStartsAtADisplayVsync) {
    const struct {
        const char* name;
        uint64_t vsync_every_ns;
    } displays[] = {
        {"60 Hz", 16'666'667}, {"75 Hz", 13'333'333}, {"70 Hz", F}, {"144 Hz", 6'944'444}};
    for (const auto& d : displays) {
        DisplayTimeline t;
        uint64_t real = 5'000'000;  // the window opens a little after the machine started
        t.vsync(real);
        const uint64_t first = t.machine_at(real);
        EXPECT_EQ(first % F, 0u) << d.name;
        uint64_t previous = first;
        for (int k = 1; k <= 100; ++k) {
            // Between vsyncs time runs, never past the refresh's end, never back.
            for (uint64_t step = 0; step < d.vsync_every_ns; step += d.vsync_every_ns / 7) {
                const uint64_t m = t.machine_at(real + step);
                ASSERT_GE(m, previous) << d.name;
                ASSERT_LT(m, first + uint64_t(k) * F) << d.name;
                previous = m;
            }
            real += d.vsync_every_ns;
            t.vsync(real);
            // A refresh per vsync, however fast or slow the display.
            ASSERT_EQ(t.machine_at(real), first + uint64_t(k) * F) << d.name << " vsync " << k;
        }
    }
}

TEST(DisplayTimeline, WithoutVsyncsTimeRunsFreeFromWhereItStood) {
    DisplayTimeline t;
    EXPECT_EQ(t.machine_at(123), 123u);  // before any vsync: real time
    t.vsync(1000);
    EXPECT_EQ(t.machine_at(1000), F);
    EXPECT_EQ(t.machine_at(1000 + 2 * F), 2 * F - 1);  // held at the refresh's end
    const uint64_t free_from = 1000 + DisplayTimeline::kFreeAfterNs;
    EXPECT_EQ(t.machine_at(free_from), 2 * F - 1);
    EXPECT_EQ(t.machine_at(free_from + 777), 2 * F - 1 + 777);  // running again, no jump
}

TEST(DisplayTimeline, RealTimeOfAMachineTimeInvertsTheMapping) {
    DisplayTimeline t;
    t.vsync(1000);
    for (const uint64_t m : {F + 1, F + F / 2, 2 * F - 1, 2 * F, 5 * F + 3}) {
        const uint64_t real = t.real_time_of(m);
        EXPECT_GE(t.machine_at(real), m) << m;
        EXPECT_LT(t.machine_at(real - 1), m) << m;
    }
}

}  // namespace
}  // namespace host
