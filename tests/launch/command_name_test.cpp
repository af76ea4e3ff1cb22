/*
 * Checks that command_name() gives what follows the last slash of argv[0], and the fallback name
 * when that part is empty, when argv[0] is empty or null, and when the name is 300 characters
 * long.
 */
#include "host/launch/command_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CommandName, IsTheLastPartOfHowTheProgramWasStarted) {
    const std::string long_name(300, 'x');
    const struct {
        const char* argv0;
        const char* name;
    } cases[] = {
        {"/usr/bin/wave-demo", "wave-demo"},
        {"build/release/wave_demo/wave_demo", "wave_demo"},
        {"wave-gallery", "wave-gallery"},
        {"./a/b/", "built"},  // a folder's name is no program's
        {"", "built"},
        {nullptr, "built"},
        {long_name.c_str(), "built"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::command_name(c.argv0, "built"), c.name) << (c.argv0 ? c.argv0 : "(none)");
}

}  // namespace
