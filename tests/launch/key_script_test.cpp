// The key script: what each statement means, where a mistake is, and when the
// keys reach a program.
#include "host/launch/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/input_status.h"
#include "tests/support/headless_machine.h"

namespace pc {
namespace {

constexpr uint64_t kF = RetraceTiming::kFrameNs;

// "key 1E/97 x3", "key +48 shift", "wait 1000000", "close".
std::string describe(const KeyScript& script) {
    std::string out;
    for (const KeyStep& s : script.steps) {
        char text[64];
        switch (s.kind) {
            case KeyStep::Kind::Press:
                std::snprintf(text, sizeof text, "key %s%02X/%d%s x%u; ",
                              s.key.extended ? "E0 " : "", s.key.scan, s.key.ascii,
                              s.key.shifted ? " shift" : "", s.repeat);
                break;
            case KeyStep::Kind::Wait:
                std::snprintf(text, sizeof text, "wait %llu; ",
                              static_cast<unsigned long long>(s.wait_ns));
                break;
            case KeyStep::Kind::Close: std::snprintf(text, sizeof text, "close; "); break;
        }
        out += text;
    }
    return out;
}

TEST(KeyScript, Statements) {
    const struct {
        const char* script;
        std::string steps;
    } cases[] = {
        {"wait 70; key + x20; wait 140; key Esc",
         "wait " + std::to_string(70 * kF) + "; key 0D/43 shift x20; wait " +
             std::to_string(140 * kF) + "; key 01/27 x1; "},
        {"key a\nkey A\nkey 1", "key 1E/97 x1; key 1E/65 shift x1; key 02/49 x1; "},
        {"wait 500ms; wait 2s; wait 1",
         "wait 500000000; wait 2000000000; wait " + std::to_string(kF) + "; "},
        {"key Up; key pgdn; key F12 X2; key space; key ENTER",
         "key E0 48/0 x1; key E0 51/0 x1; key 58/0 x2; key 39/32 x1; key 1C/13 x1; "},
        {"  # only a comment\n\n ; ;\n", ""},
        {"key - x3 # fewer\r\nclose", "key 0C/45 x3; close; "},
        {"", ""},
    };
    for (const auto& c : cases) {
        KeyScript script;
        KeyScriptError error;
        ASSERT_TRUE(parse_key_script(c.script, script, error)) << c.script << ": " << error.text();
        EXPECT_EQ(describe(script), c.steps) << c.script;
    }
}

TEST(KeyScript, MistakesNameTheirLineAndColumn) {
    const struct {
        const char* script;
        int line, column;
        const char* says;
    } cases[] = {
        {"wait", 1, 1, "'wait' needs a time"},
        {"key", 1, 1, "'key' needs a key name"},
        {"key Foo", 1, 5, "unknown key 'Foo'"},
        {"wait 70;\n  key + x0", 2, 9, "expected a repeat such as x20, found 'x0'"},
        {"wait 70;  key + 20", 1, 17, "expected a repeat"},
        {"wait 10 frames", 1, 9, "unexpected 'frames'"},
        {"key Esc x3 4", 1, 12, "unexpected '4'"},
        {"jump 3", 1, 1, "expected key, wait or close, found 'jump'"},
        {"wait 5min", 1, 6, "a wait is a whole number"},
        {"wait 0", 1, 6, "a wait is a whole number"},
        {"wait -3", 1, 6, "a wait is a whole number"},
        {"wait 99999999999", 1, 6, "a wait is a whole number"},
        {"key a\n\n# note\n   wait 1;key ;", 4, 11, "'key' needs a key name"},
        {"close now", 1, 7, "unexpected 'now'"},
        {"key é", 1, 5, "unknown key"},
    };
    for (const auto& c : cases) {
        KeyScript script;
        KeyScriptError error;
        EXPECT_FALSE(parse_key_script(c.script, script, error)) << c.script;
        EXPECT_EQ(error.line, c.line) << c.script;
        EXPECT_EQ(error.column, c.column) << c.script;
        EXPECT_NE(error.message.find(c.says), std::string::npos)
            << c.script << ": " << error.message;
        EXPECT_EQ(error.text().rfind("line " + std::to_string(c.line) + ", column " +
                                         std::to_string(c.column) + ": ",
                                     0),
                  0u);
    }
}

class KeyScriptRun : public testing_support::HeadlessMachine {
protected:
    uint64_t play(const char* text) {
        KeyScript script;
        KeyScriptError error;
        EXPECT_TRUE(parse_key_script(text, script, error)) << error.text();
        return schedule_key_script(script, host);
    }
};

TEST_F(KeyScriptRun, KeystrokesArriveAtTheirMachineTimes) {
    const uint64_t end = play("key a x2; wait 10; key Esc");
    const uint64_t press = 2 * (3 * kF / 2);  // hold and gap, 1.5 refreshes each
    EXPECT_EQ(end, 3 * press + 10 * kF);
    std::vector<std::pair<int, uint64_t>> got;
    for (int key = dos::getch(); key >= 0; key = dos::getch())
        got.emplace_back(key, host.virtual_clock().now_ns());
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], std::make_pair(97, uint64_t{0}));
    EXPECT_EQ(got[1], std::make_pair(97, press));
    EXPECT_EQ(got[2], std::make_pair(27, 2 * press + 10 * kF));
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

}  // namespace
}  // namespace pc
