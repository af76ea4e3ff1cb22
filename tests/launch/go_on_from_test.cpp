// Going on from a past refresh (Enter in the inspector): the program's new
// command line keeps every option of the run but its own key script, checks
// and --goto, and is given the run's input up to the end of that refresh,
// nothing that came after it.
#include "host/launch/go_on_from.h"

#include <gtest/gtest.h>

#include "pc/input_status.h"

namespace host {
namespace {

constexpr uint64_t kF = pc::RetraceTiming::kFrameNs;

TEST(GoOnFrom, TheCommandKeepsTheRunsOptionsButItsScriptAndTakesTheKeptInput) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> going_on;
    } cases[] = {
        {{"wave_demo"}, {"wave_demo", "--keys", "@K", "--goto", "70"}},
        {{"wave-demo", "--keys", "key Space", "--save-keys", "s.keys", "--record", "a.gif"},
         {"wave-demo", "--save-keys", "s.keys", "--record", "a.gif", "--keys", "@K", "--goto",
          "70"}},
        {{"wave_demo", "--keys=@old.keys", "--check", "--paused", "--window", "640x480"},
         {"wave_demo", "--window", "640x480", "--keys", "@K", "--goto", "70"}},
        {{"wave_demo", "--goto", "9000", "--goto=12", "--fullscreen"},
         {"wave_demo", "--fullscreen", "--keys", "@K", "--goto", "70"}},
    };
    for (const auto& c : cases) EXPECT_EQ(going_on_command(c.args, "K", 70), c.going_on);
}

TEST(GoOnFrom, TheInputIsCutWhereTheRefreshEnds) {
    InputLog kept;
    kept.write("calendar 0\n");
    kept.publish(0);
    kept.write("wait 10\nkey a down\n");
    kept.publish(10 * kF);
    kept.write("wait 1\nkey a up\n");
    kept.publish(11 * kF);
    kept.write("wait 5\nkey b down\n");
    kept.publish(16 * kF);
    std::string script, why;
    ASSERT_TRUE(kept.script_before(11 * kF, script, why)) << why;
    EXPECT_EQ(script, "calendar 0\nwait 10\nkey a down\nwait 1\n");
    ASSERT_TRUE(kept.script_before(16 * kF + 1, script, why)) << why;
    EXPECT_EQ(script,
              "calendar 0\nwait 10\nkey a down\nwait 1\nkey a up\nwait 5\nkey b down\n"
              "wait 0.000001ms\n");
    ASSERT_TRUE(kept.script_before(3 * kF, script, why)) << why;
    EXPECT_EQ(script, "calendar 0\nwait 3\n") << "the header stays";
}

}  // namespace
}  // namespace host
