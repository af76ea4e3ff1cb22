// The key script: what each statement sends and when, where a mistake is, its
// bounds, and how a script reaches a program through the host decorator.
#include "host/launch/key_script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/launch/key_script_host.h"
#include "pc/dos.h"
#include "pc/input_status.h"
#include "pc/machine.h"

namespace host {
namespace {

constexpr uint64_t kF = pc::RetraceTiming::kFrameNs;
constexpr uint64_t kHold = kF * 3 / 2;

KeyScript parsed(const std::string& text) {
    KeyScript script;
    KeyScriptError error;
    EXPECT_TRUE(parse_key_script(text, script, error)) << text << ": " << error.text();
    return script;
}

// The events a script plays, as "time: what", times in ns; "+N" after the
// time when the event lets N looks at the input pass first.
std::string played(const std::string& text, size_t at_most = 64) {
    const KeyScript script = parsed(text);
    KeyScriptPlayer player(script);
    std::string out;
    ScriptEvent e;
    for (size_t n = 0; n < at_most && player.next(e); ++n) {
        char line[64];
        const auto t = static_cast<unsigned long long>(e.at_ns);
        std::string polls;
        if (e.polls) polls = '+' + std::to_string(e.polls);
        switch (e.kind) {
            case ScriptEvent::Kind::Scancode:
                std::snprintf(line, sizeof line, "%llu%s %02X; ", t, polls.c_str(), e.a);
                break;
            case ScriptEvent::Kind::Keystroke:
                std::snprintf(line, sizeof line, "%llu%s '%d/%02X'; ", t, polls.c_str(), e.a, e.b);
                break;
            case ScriptEvent::Kind::Pointer:
                std::snprintf(line, sizeof line, "%llu%s (%d,%d)%d; ", t, polls.c_str(), e.x, e.y,
                              e.a);
                break;
            case ScriptEvent::Kind::Close:
                std::snprintf(line, sizeof line, "%llu%s close; ", t, polls.c_str());
                break;
        }
        out += line;
    }
    return out;
}

std::string at(uint64_t ns) {
    return std::to_string(ns);
}

TEST(KeyScript, StatementsSendTheirEventsAtTheirTimes) {
    const std::string h = at(kHold), p = at(2 * kHold);
    const struct {
        std::string script;
        std::string events;
    } cases[] = {
        {"key a", "0 1E; 0 '97/1E'; " + h + " 9E; "},
        // A shifted character is typed with Left Shift around it.
        {"key +", "0 2A; 0 0D; 0 '43/0D'; " + h + " 8D; " + h + " AA; "},
        {"key Up x2", "0 E0; 0 48; 0 '0/48'; " + h + " E0; " + h + " C8; " + p + " E0; " + p +
                          " 48; " + p + " '0/48'; " + at(3 * kHold) + " E0; " + at(3 * kHold) +
                          " C8; "},
        {"wait 2; key esc",
         at(2 * kF) + " 01; " + at(2 * kF) + " '27/01'; " + at(2 * kF + kHold) + " 81; "},
        {"wait 500ms; wait 2s; wait 1.5ms; wait 0.000000001s; key F12",
         at(2'501'500'001) + " 58; " + at(2'501'500'001) + " '0/58'; " + at(2'501'500'001 + kHold) +
             " D8; "},
        // Held keys: no Shift added, no time taken; Shift has no keystroke.
        {"key Shift down; key A down; wait 1; key A up; key shift up",
         "0 2A; 0 1E; 0 '65/1E'; " + at(kF) + " 9E; " + at(kF) + " AA; "},
        {"key RCtrl down; key pgdn up", "0 E0; 0 1D; 0 E0; 0 D1; "},
        // The mouse keeps its place between statements; a click is timed as a press.
        {"mouse left down; mouse 10 20; mouse right down; mouse left up; click middle",
         "0 (160,100)1; 0 (10,20)1; 0 (10,20)3; 0 (10,20)2; 0 (10,20)6; " + h + " (10,20)2; "},
        {"mouse 319 199; click x2", "0 (319,199)0; 0 (319,199)1; " + h + " (319,199)0; " + p +
                                        " (319,199)1; " + at(3 * kHold) + " (319,199)0; "},
        {"scancode e0; scancode 1D; keystroke 01 1E; keystroke A",
         "0 E0; 0 1D; 0 '1/1E'; 0 '65/1E'; "},
        {"after 2 polls; key a down; after 1 polls; close; key b up",
         "0+2 1E; 0+2 '97/1E'; 0+3 close; " + at(kF) + " B0; "},
        {"  # only a comment\n\n ; ;\nkey - x1 # one\r\nclose",
         "0 0C; 0 '45/0C'; " + h + " 8C; " + p + " close; "},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(played(c.script), c.events) << c.script;
}

TEST(KeyScript, AMouseStatementGivesTheMachineAMouse) {
    const struct {
        const char* script;
        bool mouse;
    } cases[] = {{"key a", false},
                 {"mouse present", true},
                 {"click", true},
                 {"wait 1; mouse 1 2", true},
                 {"mouse right up", true}};
    for (const auto& c : cases) {
        const KeyScript script = parsed(c.script);
        EXPECT_EQ(script.mouse, c.mouse) << c.script;
        HeadlessHost host;  // no mouse of its own
        EXPECT_EQ(KeyScriptHost(host, script).has_mouse(), c.mouse) << c.script;
    }
    EXPECT_EQ(played("mouse present"), "");
}

TEST(KeyScript, ItsLengthIsTheTimeAfterItsLastStatement) {
    EXPECT_EQ(parsed("key a x2; wait 10; close; key Shift down").duration_ns,
              4 * kHold + 10 * kF + kF);
    EXPECT_EQ(parsed("").duration_ns, 0u);
}

TEST(KeyScript, ACountIsPlayedAsItGoesNotExpandedFirst) {
    // A million presses make one step; playing the first few costs the same.
    const KeyScript script = parsed("key a x1000000; key b");
    EXPECT_EQ(script.steps.size(), 2u);
    EXPECT_EQ(script.duration_ns, 1'000'001 * 2 * kHold);
    KeyScriptPlayer player(script);
    ScriptEvent e;
    for (int n = 0; n < 3 * 1000; ++n) ASSERT_TRUE(player.next(e));
    EXPECT_EQ(e.at_ns, 999 * 2 * kHold + kHold);  // the break of the 1000th press
}

TEST(KeyScript, MistakesNameTheirLineAndColumn) {
    const std::string huge(10'000'000, 'Q');
    const struct {
        std::string script;
        int line, column;
        const char* says;
    } cases[] = {
        {"wait", 1, 1, "'wait' needs a time"},
        {"key", 1, 1, "'key' needs a key name"},
        {"key Foo", 1, 5, "unknown key 'Foo'"},
        {"wait 70;\n  key + x0", 2, 9, "expected a repeat from x1 to x1000000, found 'x0'"},
        {"key a x1000001", 1, 7, "expected a repeat from x1 to x1000000"},
        {"key a x100000000", 1, 7, "expected a repeat"},
        {"wait 70;  key + 20", 1, 17, "expected a repeat"},
        {"wait 10 frames", 1, 9, "unexpected 'frames'"},
        {"key Esc x3 4", 1, 12, "unexpected '4'"},
        {"key Esc sideways", 1, 9, "expected a repeat"},
        {"jump 3", 1, 1, "expected key, wait, close, mouse, click, scancode, keystroke or after"},
        {"wait 5min", 1, 6, "a wait is a number"},
        {"wait 0", 1, 6, "a wait is a number"},
        {"wait 0ms", 1, 6, "a wait is a number"},
        {"wait -3", 1, 6, "a wait is a number"},
        {"wait 1.5", 1, 6, "a wait is a number"},  // refreshes are whole
        {"wait 1.0000001ms", 1, 6, "a wait is a number"},
        {"wait 86401s", 1, 6, "from 1 ns to a day"},
        {"wait 99999999999999999999", 1, 6, "a wait is a number"},
        {"wait 86400s\n" + std::string("wait 86400s\n") + "wait 1", 1, 1, ""},  // fine so far
        {"key a\n\n# note\n   wait 1;key ;", 4, 11, "'key' needs a key name"},
        {"close now", 1, 7, "unexpected 'now'"},
        {"key é", 1, 5, "unknown key"},
        {"mouse 320 10", 1, 7, "a column from 0 to 319"},
        {"mouse 10 200", 1, 10, "a row from 0 to 199"},
        {"mouse 010 5", 1, 7, "a column"},
        {"mouse left sideways", 1, 12, "expected down or up"},
        {"mouse", 1, 1, "'mouse' needs a point"},
        {"click left x0", 1, 12, "expected a repeat"},
        {"scancode 100", 1, 10, "'scancode' needs a byte in hex"},
        {"keystroke 1E", 1, 11, "'keystroke' needs"},
        {"after 0 polls", 1, 7, "expected after N polls"},
        {"key a b c d e f g h i j", 1, 19, "unexpected 'h'"},
        // A bad token is quoted short.
        {"key " + huge, 1, 5, "unknown key 'QQQQQQQQQQQQQQQQQQQQ...'"},
    };
    for (const auto& c : cases) {
        KeyScript script;
        KeyScriptError error;
        const std::string shown = c.script.substr(0, 40);
        if (*c.says == 0) {
            EXPECT_TRUE(parse_key_script(c.script, script, error)) << shown;
            continue;
        }
        EXPECT_FALSE(parse_key_script(c.script, script, error)) << shown;
        EXPECT_EQ(error.line, c.line) << shown;
        EXPECT_EQ(error.column, c.column) << shown;
        EXPECT_NE(error.message.find(c.says), std::string::npos) << shown << ": " << error.message;
        EXPECT_LT(error.message.size(), 200u) << shown;
        EXPECT_EQ(error.text().rfind("line " + std::to_string(c.line) + ", column " +
                                         std::to_string(c.column) + ": ",
                                     0),
                  0u);
    }
}

TEST(KeyScript, AScriptLongerThanTheLimitIsRefusedWhereItPassesIt) {
    // 10^7 s at most: 115 waits of a day pass it at the 116th.
    std::string text;
    for (int n = 0; n < 116; ++n) text += "wait 86400s\n";
    KeyScript script;
    KeyScriptError error;
    ASSERT_FALSE(parse_key_script(text, script, error));
    EXPECT_EQ(error.line, 116);
    EXPECT_NE(error.message.find("more than 10000000 s"), std::string::npos) << error.message;
}

TEST(KeyScriptFile, IsReadWithALimitAndAFolderIsRefused) {
    const std::string folder = testing::TempDir() + "key_script_file_" + std::to_string(::getpid());
    ::mkdir(folder.c_str(), 0700);
    std::string text, why;
    EXPECT_FALSE(read_key_script_file(folder, text, why));
    EXPECT_NE(why.find("is a folder"), std::string::npos) << why;

    const std::string small = folder + "/small.keys";
    std::ofstream(small) << "key a\n";
    ASSERT_TRUE(read_key_script_file(small, text, why)) << why;
    EXPECT_EQ(text, "key a\n");

    const std::string big = folder + "/big.keys";
    std::ofstream(big) << std::string(kMaxKeyScriptBytes + 1, '#');
    EXPECT_FALSE(read_key_script_file(big, text, why));
    EXPECT_NE(why.find("holds more than 16777216 bytes"), std::string::npos) << why;

    // A device is read only up to the limit.
    EXPECT_FALSE(read_key_script_file("/dev/zero", text, why));
    EXPECT_NE(why.find("holds more than"), std::string::npos) << why;
    EXPECT_LE(text.capacity(), 2 * kMaxKeyScriptBytes);

    // A FIFO is read as it comes; while nothing arrives, the wait is said.
    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));  // after the wait is said
        std::ofstream(fifo) << "key b\n";
    });
    std::string said;
    EXPECT_TRUE(read_key_script_file(fifo, text, why, [&](const std::string& n) { said = n; }))
        << why;
    writer.join();
    EXPECT_EQ(text, "key b\n");
    EXPECT_NE(said.find(fifo), std::string::npos) << said;

    EXPECT_FALSE(read_key_script_file(folder + "/missing", text, why));
    EXPECT_NE(why.find("cannot read the key script"), std::string::npos) << why;
    std::filesystem::remove_all(folder);
}

// A program on the headless machine given a script through the decorator.
class KeyScriptRun : public ::testing::Test {
protected:
    void play(const std::string& text) {
        script = parsed(text);
        host.set_mouse(true);
        scripted = std::make_unique<KeyScriptHost>(host, script);
        machine = std::make_unique<pc::Machine>(
            *scripted, pc::MachineOptions{.deadline_ns = 3600ull * 1'000'000'000});
    }
    void TearDown() override { machine.reset(); }

    HeadlessHost host;
    KeyScript script;
    std::unique_ptr<KeyScriptHost> scripted;
    std::unique_ptr<pc::Machine> machine;
};

TEST_F(KeyScriptRun, KeystrokesArriveAtTheirMachineTimesAndInputEndsWithTheScript) {
    play("key a x2; wait 10; key Esc; wait 5");
    std::vector<std::pair<int, uint64_t>> got;
    for (int key = dos::getch(); key >= 0; key = dos::getch())
        got.emplace_back(key, host.virtual_clock().now_ns());
    const uint64_t press = 2 * kHold;
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], std::make_pair(97, uint64_t{0}));
    EXPECT_EQ(got[1], std::make_pair(97, press));
    EXPECT_EQ(got[2], std::make_pair(27, 2 * press + 10 * kF));
    // The key wait after the last key ends once the script's last wait is over.
    EXPECT_EQ(host.virtual_clock().now_ns(), 3 * press + 15 * kF);
}

TEST_F(KeyScriptRun, APortReadOnceARefreshSeesEveryMakeAndBreak) {
    play("wait 3ms; key a x2; key Up");
    dos::REGS regs;
    regs.ax = 0x0013;
    dos::int86(0x10, regs);
    std::string seen;
    uint8_t last = 0;
    for (int frame = 0; frame < 12; ++frame) {
        (void)dos::kbhit();  // a frame loop: one sample a refresh
        const uint8_t v = dos::inp(0x60);
        if (v != last) {
            if (!seen.empty()) seen += ' ';
            seen += std::to_string(v);
        }
        last = v;
    }
    // a down, a up, a down, a up, Up down (after E0h), Up up.
    EXPECT_EQ(seen, "30 158 30 158 72 200");
}

TEST_F(KeyScriptRun, AfterPollsHoldsInputBackForThatManyLooksAtTheSameTime) {
    play("after 2 polls; keystroke x");
    EXPECT_FALSE(dos::kbhit());  // the first look
    EXPECT_FALSE(dos::kbhit());  // the second
    EXPECT_TRUE(dos::kbhit());   // the third, at the same machine time
    EXPECT_EQ(host.virtual_clock().now_ns(), 0u);
}

TEST_F(KeyScriptRun, TheMouseReachesTheDriverAtItsTimes) {
    play("mouse 100 50; wait 1; mouse left down; wait 1; mouse left up");
    dos::REGS regs{};
    regs.ax = 0;
    dos::int86(0x33, regs);
    const auto poll = [&] {
        dos::REGS r{};
        r.ax = 3;
        dos::int86(0x33, r);
        return std::to_string(r.cx) + "," + std::to_string(r.dx) + ":" + std::to_string(r.bx);
    };
    std::vector<std::string> seen;
    dos::kbhit();  // input is taken at time 0
    for (int frame = 0; frame < 3; ++frame) {
        seen.push_back(poll());
        dos::inp(0x60);  // on to the next refresh
    }
    EXPECT_EQ(seen[0], "200,50:0");  // the driver counts 640 columns
    EXPECT_EQ(seen[1], "200,50:1");
    EXPECT_EQ(seen[2], "200,50:0");
}

}  // namespace
}  // namespace host
