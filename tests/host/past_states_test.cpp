// The inspector's way back without a display: wishes made on the step back's
// own thread, only the newest one next while one is being made (holding Left
// or dragging the scale never queues replays), those made kept so stepping on
// over them is at once, a failure said and the live state shown again; and
// the refresh scale's points and refreshes.
#include "host/sdl2/past_states.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "host/sdl2/refresh_scale.h"

namespace host {
namespace {

// A replay that waits to be let go, and says what it was asked for.
struct FakeReplay {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<uint64_t> asked;
    bool gate_open = false;
    int wakes = 0;

    bool make(uint64_t refresh, pc::MachineSnapshot& state, std::string& why) {
        std::unique_lock lock(mutex);
        asked.push_back(refresh);
        changed.notify_all();
        changed.wait(lock, [&] { return gate_open; });
        if (refresh == 3) {
            why = "the run's input passed its limit";
            return false;
        }
        state.refresh = refresh;
        return true;
    }
    void wait_for_wakes(int n) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return wakes >= n; });
    }
    void wait_for_asks(size_t n) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return asked.size() >= n; });
    }
    void open() {
        std::lock_guard lock(mutex);
        gate_open = true;
        changed.notify_all();
    }
};

struct PastStatesTest : ::testing::Test {
    PastStatesTest() {
        link.set_past_state([this](uint64_t r, pc::MachineSnapshot& s, std::string& why) {
            return replay.make(r, s, why);
        });
        link.on_publish([this] {
            std::lock_guard lock(replay.mutex);
            ++replay.wakes;
            replay.changed.notify_all();
        });
    }
    FakeReplay replay;
    MachineWindowLink link;
};

TEST_F(PastStatesTest, OnlyTheNewestWishIsMadeNextAndWhatWasMadeIsKept) {
    PastStates past(link);
    EXPECT_TRUE(past.available());
    past.go_to(10);
    replay.wait_for_asks(1);  // 10 being made
    for (uint64_t r : {9u, 8u, 7u}) past.go_to(r);
    EXPECT_EQ(past.shown(), nullptr) << "nothing made yet";
    replay.open();
    replay.wait_for_wakes(2);
    EXPECT_EQ(replay.asked, (std::vector<uint64_t>{10, 7})) << "9 and 8 were passed over";
    std::string failure;
    EXPECT_TRUE(past.take_news(failure));
    EXPECT_EQ(failure, "");
    ASSERT_NE(past.shown(), nullptr);
    EXPECT_EQ(past.shown()->refresh, 7u);

    // Stepping on over a refresh already made: at once, no replay.
    past.go_to(10);
    ASSERT_NE(past.shown(), nullptr);
    EXPECT_EQ(past.shown()->refresh, 10u);
    past.leave();
    EXPECT_EQ(past.wanted(), std::nullopt);
    EXPECT_EQ(past.shown(), nullptr) << "the live state again";
    EXPECT_EQ(replay.asked.size(), 2u);
}

TEST_F(PastStatesTest, AReplayThatFailsIsSaidAndTheLiveStateShownAgain) {
    PastStates past(link);
    replay.open();
    past.go_to(3);
    replay.wait_for_wakes(1);
    std::string failure;
    EXPECT_TRUE(past.take_news(failure));
    EXPECT_EQ(failure, "the run's input passed its limit");
    EXPECT_EQ(past.wanted(), std::nullopt);
    EXPECT_FALSE(past.take_news(failure)) << "said once";
}

TEST(RefreshScale, ItsEndsAreTheFirstAndTheLiveRefreshAndPointsFollowIt) {
    const MachineWindowLayout::Rect bar = RefreshScale::bar();
    EXPECT_TRUE(MachineWindowLayout::status().contains(bar.x, bar.y + bar.h - 1));
    const struct {
        int x;
        uint64_t live, refresh;
    } cases[] = {
        {bar.x, 42052, 0},
        {bar.x - 50, 42052, 0},  // left of it: the first
        {bar.x + bar.w - 1, 42052, 42052},
        {bar.x + bar.w + 50, 42052, 42052},
        {bar.x + (bar.w - 1) / 2, 1000, 1000 * uint64_t((bar.w - 1) / 2) / uint64_t(bar.w - 1)},
        {bar.x + 10, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RefreshScale::refresh_at(c.x, c.live), c.refresh) << c.x << " of " << c.live;
        if (c.live > 0 && c.x >= bar.x && c.x < bar.x + bar.w) {  // marked where clicked
            EXPECT_NEAR(RefreshScale::x_of(c.refresh, c.live), c.x, 1);
        }
    }
}

}  // namespace
}  // namespace host
