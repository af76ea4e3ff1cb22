// Keys from a terminal in graphics mode: bytes and escape sequences to make,
// keystroke and break, and a lone Esc told from a sequence by time.
#include "host/terminal_video/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal_video/terminal_picture.h"
#include "recording_sink.h"

namespace host {
namespace {

using Events = std::vector<std::string>;
constexpr uint64_t kMs = 1'000'000;

// Feeds all the bytes in one call at time 0 and returns the events. With settle_ns left at 0 there
// is no tick, so a lone Esc still waiting for its timeout would not show up in the result.
Events typed(const std::string& bytes, uint64_t settle_ns = 0) {
    test::RecordingSink sink;
    TerminalKeys keys;
    keys.feed(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), 0,
              sink);
    if (settle_ns != 0) keys.tick(settle_ns, sink);
    return sink.events;
}

// Builds the events expected for one key press. make is two hex digits, or E0 and two more for an
// extended key, whose prefix is repeated before the break. For key("E048", "00") the result is
// sE0, s48, k00/48, sE0, sC8, the last being 48 with bit 7 set.
Events key(const std::string& make, const std::string& stroke) {
    const bool extended = make.size() > 2;
    const std::string code = extended ? make.substr(2) : make;
    char broken[3];
    std::snprintf(broken, sizeof broken, "%02X", std::stoi(code, nullptr, 16) | 0x80);
    Events e;
    if (extended) e.push_back("sE0");
    e.push_back("s" + code);
    e.push_back("k" + stroke + "/" + code);
    if (extended) e.push_back("sE0");
    e.push_back(std::string("s") + broken);
    return e;
}

TEST(TerminalKeys, EachKeyIsMakeKeystrokeAndBreakAsTheWindowGivesThem) {
    struct Case {
        const char* bytes;
        Events expected;
    };
    // Each entry is fed whole and without a tick, so a sequence has to be recognised by its bytes
    // alone. Modifier parameters such as ;5 are dropped, and a complete sequence that names no
    // known key must give no events, not even an Esc.
    const Case cases[] = {
        {"a", key("1E", "61")},
        {"7", key("08", "37")},
        {"-", key("0C", "2D")},
        {"+", Events{"s2A", "s0D", "k2B/0D", "s8D", "sAA"}},  // Shift+=
        {"\r", key("1C", "0D")},
        {"\n", key("1C", "0D")},
        {"\x7f", key("0E", "08")},
        {"\x1b[A", key("E048", "00")},
        {"\x1b[B", key("E050", "00")},
        {"\x1b[C", key("E04D", "00")},
        {"\x1b[D", key("E04B", "00")},
        {"\x1bOA", key("E048", "00")},     // application cursor keys
        {"\x1b[1;5D", key("E04B", "00")},  // Ctrl+Left: the arrow alone
        {"\x1bOP", key("3B", "00")},       // F1
        {"\x1bOS", key("3E", "00")},       // F4
        {"\x1b[[A", key("3B", "00")},      // F1 on the Linux console
        {"\x1b[15~", key("3F", "00")},     // F5
        {"\x1b[21~", key("44", "00")},     // F10
        {"\x1b[23~", key("57", "00")},     // F11
        {"\x1b[24~", key("58", "00")},     // F12
        {"\x1b[24;2~", key("58", "00")},   // Shift+F12
        {"\x1b[99~", Events{}},            // no such key
        {"\x1b[M", Events{}},              // a final byte with no key
    };
    for (const Case& c : cases)
        EXPECT_EQ(typed(c.bytes), c.expected) << "bytes " << testing::PrintToString(c.bytes);
}

TEST(TerminalKeys, ALoneEscIsAKeyOnlyOnceItsTimeIsUp) {
    test::RecordingSink sink;
    TerminalKeys keys;
    const uint8_t esc = 0x1B;
    // Starting at 100 ms instead of 0 shows that the deadline counts from the arrival of the Esc.
    keys.feed(&esc, 1, 100 * kMs, sink);
    EXPECT_TRUE(sink.events.empty());
    EXPECT_EQ(keys.deadline_ns(), 100 * kMs + TerminalKeys::kEscTimeoutNs);
    // One nanosecond early must give nothing; the tick at the deadline itself delivers the key.
    keys.tick(100 * kMs + TerminalKeys::kEscTimeoutNs - 1, sink);
    EXPECT_TRUE(sink.events.empty());
    keys.tick(100 * kMs + TerminalKeys::kEscTimeoutNs, sink);
    EXPECT_EQ(sink.events, key("01", "1B"));
    // A deadline of 0 means that nothing is waiting.
    EXPECT_EQ(keys.deadline_ns(), 0u);
}

TEST(TerminalKeys, EscThenASequenceSplitAcrossReadsIsOneKey) {
    test::RecordingSink sink;
    TerminalKeys keys;
    const std::string first = "\x1b[", second = "A";
    // The unfinished sequence has to be kept inside keys between the two calls. No Esc or [ may
    // come out as a key of its own.
    keys.feed(reinterpret_cast<const uint8_t*>(first.data()), 2, 0, sink);
    keys.feed(reinterpret_cast<const uint8_t*>(second.data()), 1, 10 * kMs, sink);
    EXPECT_EQ(sink.events, key("E048", "00"));
}

TEST(TerminalKeys, EscTwiceIsTwoKeysAndAltLetterIsTheLetter) {
    Events two = key("01", "1B");
    const Events second = key("01", "1B");
    two.insert(two.end(), second.begin(), second.end());
    // The tick at the timeout is needed for the last Esc, which could still be the start of a
    // sequence.
    EXPECT_EQ(typed("\x1b\x1b", TerminalKeys::kEscTimeoutNs), two);
    // Alt+x arrives as Esc and x. The Esc is swallowed, and without any tick the x comes out as an
    // ordinary key.
    EXPECT_EQ(typed("\x1bx"), key("2D", "78"));
}

TEST(TerminalKeys, AKeyStormOfGarbageEndsInNoKeyAndNoGrowth) {
    std::string storm = "\x1b[";
    storm.append(10'000, '1');
    EXPECT_TRUE(typed(storm, TerminalKeys::kEscTimeoutNs).empty());
    // The ~ is the final byte that closes the overlong sequence, so the a after it is read as a
    // fresh key.
    EXPECT_EQ(typed(storm + "~a"), key("1E", "61")) << "the key after the garbage still counts";
}

TEST(TerminalPicture, ThePictureIsCentredAtFourToThree) {
    struct Case {
        TerminalSize size;
        TerminalPixels pixels;
        Placement expected;
    };
    const Case cases[] = {
        // Cells twice as tall as wide: 8/3 columns a row.
        {{80, 24}, TerminalPixels::Blocks, {8, 0, 64, 24, 8, 16}},
        {{80, 40}, TerminalPixels::Blocks, {0, 5, 80, 30, 8, 16}},
        // Pixel output keeps off the last line; the terminal's cell size counts.
        {{80, 25, 800, 500}, TerminalPixels::Sixels, {8, 0, 64, 24, 10, 20}},
        {{100, 30, 1000, 300}, TerminalPixels::Sixels, {30, 0, 39, 29, 10, 10}},
        {{1, 1}, TerminalPixels::Sixels, {0, 0, 1, 1, 8, 16}},
        // A terminal that says it is vast: the picture takes what it needs, centred.
        {{20000, 20000}, TerminalPixels::Blocks, {9488, 9808, 1024, 384, 8, 16}},
        {{65535, 65535}, TerminalPixels::Blocks, {32255, 32575, 1024, 384, 8, 16}},
        {{2000, 800}, TerminalPixels::Blocks, {488, 208, 1024, 384, 8, 16}},
        {{65535, 65535}, TerminalPixels::Sixels, {32511, 32671, 512, 192, 8, 16}},
        {{65535, 65535, 65535, 65535}, TerminalPixels::Kitty, {32255, 32383, 1024, 768, 1, 1}},
        // Cells of absurd sizes are taken at what a font can be.
        {{1, 2, 65535, 65535}, TerminalPixels::Sixels, {0, 0, 1, 1, 256, 256}},
    };
    for (const Case& c : cases) {
        const Placement p = place_picture(c.size, c.pixels);
        EXPECT_EQ(p, c.expected) << c.size.cols << "x" << c.size.rows << ": " << p.col << ","
                                 << p.row << " " << p.cols << "x" << p.rows;
    }
}

}  // namespace
}  // namespace host
