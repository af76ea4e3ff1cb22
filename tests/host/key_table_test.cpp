// One key, one code, wherever it comes from: each key a key script names is
// what the window sends for that key and what the terminal sends for its
// escape sequence, checked against the keys' USB usages and the sequences
// terminals send, written out here independently of the table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/launch/key_script.h"
#include "host/sdl2/key_translation.h"
#include "host/terminal_video/terminal_keys.h"
#include "pc/set1_keys.h"
#include "tests/host/recording_sink.h"

namespace host {
namespace {

struct Place {
    const char* script;    // the key script's name
    int usb_usage;         // the window's SDL scancode
    const char* terminal;  // what a terminal sends
};

constexpr Place kPlaces[] = {
    {"esc", 41, "\x1b"},     {"enter", 40, "\r"},       {"space", 44, " "},
    {"tab", 43, "\t"},       {"backspace", 42, "\x7f"}, {"up", 82, "\x1b[A"},
    {"down", 81, "\x1b[B"},  {"left", 80, "\x1b[D"},    {"right", 79, "\x1b[C"},
    {"home", 74, "\x1b[H"},  {"end", 77, "\x1b[F"},     {"pgup", 75, "\x1b[5~"},
    {"pgdn", 78, "\x1b[6~"}, {"insert", 73, "\x1b[2~"}, {"delete", 76, "\x1b[3~"},
    {"f1", 58, "\x1bOP"},    {"f2", 59, "\x1bOQ"},      {"f3", 60, "\x1bOR"},
    {"f4", 61, "\x1bOS"},    {"f5", 62, "\x1b[15~"},    {"f6", 63, "\x1b[17~"},
    {"f7", 64, "\x1b[18~"},  {"f8", 65, "\x1b[19~"},    {"f9", 66, "\x1b[20~"},
    {"f10", 67, "\x1b[21~"}, {"f11", 68, "\x1b[23~"},   {"f12", 69, "\x1b[24~"},
};

std::string hex(const char* format, int a, int b = 0) {
    char text[16];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

TEST(KeyTable, EveryScriptKeyIsWhatTheWindowAndTheTerminalSend) {
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(place.script);
        KeyScript script;
        KeyScriptError error;
        ASSERT_TRUE(parse_key_script(std::string("key ") + place.script, script, error))
            << error.text();
        const KeyStroke k = script.steps.at(0).key;
        EXPECT_FALSE(k.shifted);

        const pc::Set1Key window = set1_key(place.usb_usage);
        EXPECT_EQ(window.code, k.scan);
        EXPECT_EQ(window.extended, k.extended);
        // The window's keystroke: the key's own, or the text it types (Space).
        const int ascii = keydown_ascii(place.usb_usage, 0, false);
        EXPECT_EQ(ascii < 0 ? ' ' : ascii, k.ascii);

        test::RecordingSink terminal;
        TerminalKeys keys;
        const std::string sent = place.terminal;
        keys.feed(reinterpret_cast<const uint8_t*>(sent.data()), int(sent.size()), 0, terminal);
        keys.tick(TerminalKeys::kEscTimeoutNs,
                  terminal);  // a lone Esc is a key once its time is up
        std::vector<std::string> expected;
        if (k.extended) expected.push_back("sE0");
        expected.push_back(hex("s%02X", k.scan));
        expected.push_back(hex("k%02X/%02X", k.ascii, k.scan));
        if (k.extended) expected.push_back("sE0");
        expected.push_back(hex("s%02X", k.scan | 0x80));
        EXPECT_EQ(terminal.events, expected);
    }
}

// A name the scripts accept that the list above lacks would go untested.
TEST(KeyTable, EveryScriptNameIsCheckedAboveAndNamesOneKey) {
    std::set<std::string> listed, named;
    for (const Place& place : kPlaces) listed.insert(place.script);
    for (const pc::KeyInfo& key : pc::kKeys) {
        if (key.script.empty()) continue;
        EXPECT_TRUE(named.insert(std::string(key.script)).second) << key.script << " twice";
    }
    EXPECT_EQ(named, listed);
    for (const pc::KeyInfo& key : pc::kKeys) {  // one place per usage
        for (const pc::KeyInfo& other : pc::kKeys) {
            if (&key != &other) {
                EXPECT_NE(key.usb_usage, other.usb_usage) << key.code;
            }
        }
    }
}

}  // namespace
}  // namespace host
