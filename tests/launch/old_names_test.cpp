// Programs written when the hosts lived in namespace pc (and the file writer in
// namespace files) still build for a release: the old names are the new ones,
// and the old functions give what the new ones give. Built with deprecation
// warnings off; old_names_warn_test.cpp checks that the warning is there.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>

#include "host/capture/frame_list.h"
#include "host/capture/key_names.h"
#include "host/files/file_writer.h"
#include "host/headless/headless_host.h"
#include "host/launch/key_script.h"
#include "host/launch/program_options.h"
#include "host/launch/run_program.h"

namespace {

static_assert(std::is_same_v<pc::HeadlessHost, host::HeadlessHost>);
static_assert(std::is_same_v<pc::ProgramInfo, host::ProgramInfo>);
static_assert(std::is_same_v<pc::ProgramOptions, host::ProgramOptions>);
static_assert(std::is_same_v<pc::WindowOptions, host::WindowOptions>);
static_assert(std::is_same_v<pc::KeyScript, host::KeyScript>);
static_assert(std::is_same_v<files::FileWriter, host::files::FileWriter>);
static_assert(pc::kMaxRepeat == host::kMaxRepeat);
static_assert(pc::kTraceAll == host::kTraceAll);
// The call every program's main() makes, braced ProgramInfo and all.
static_assert(
    std::is_same_v<
        decltype(pc::run_program(0, nullptr, {"demo", "Demo", "A demo."}, [] { return 0; })), int>);

TEST(OldNames, FramesListedTheOldWayAreTheNewWays) {
    for (std::string_view text : {"1,50,200", "every 10", "", "0", "3,2", "x"}) {
        pc::FrameList old_list;
        host::FrameList new_list;
        std::string old_why, new_why;
        EXPECT_EQ(pc::parse_frame_list(text, old_list, old_why),
                  host::parse_frame_list(text, new_list, new_why))
            << text;
        EXPECT_EQ(old_list.frames, new_list.frames) << text;
        EXPECT_EQ(old_list.every, new_list.every) << text;
        EXPECT_EQ(old_why, new_why) << text;
    }
}

TEST(OldNames, KeysNamedTheOldWayAreTheNewWays) {
    for (std::string_view name : {"esc", "shift", "F1", "nokey"}) {
        pc::KeyStroke old_key;
        host::KeyStroke new_key;
        EXPECT_EQ(pc::key_by_name(name, old_key), host::key_by_name(name, new_key)) << name;
        EXPECT_EQ(old_key.scan, new_key.scan) << name;
        EXPECT_EQ(old_key.ascii, new_key.ascii) << name;
    }
}

TEST(OldNames, AnOldHeadlessHostIsAHost) {
    pc::HeadlessHost headless;
    pc::Host& as_host = headless;
    as_host.set_title("old");
    EXPECT_EQ(headless.title(), "old");
}

}  // namespace
