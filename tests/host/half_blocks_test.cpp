// The terminal's half-block cells: the colours they show, what is sent again,
// how much at a time, and the terminal's answers taken out of the keys.
#include "host/terminal_video/half_blocks.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "host/terminal_video/terminal_link.h"

namespace host {
namespace {

struct Picture {
    std::array<uint8_t, 320 * 200> pixels{};
    std::array<pc::DacColor, 256> dac{};
    Picture() {
        for (int i = 0; i < 256; ++i)
            dac[i] = {uint8_t(i & 63), uint8_t((i * 3) & 63), uint8_t((i * 7) & 63)};
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i / 320);
    }
};

// A terminal of cells, enough of one for what HalfBlocks writes: CUP, SGR with
// direct colours, and the upper half block or a space.
struct Cells {
    int cols, rows;
    std::vector<uint32_t> top, bottom;
    Cells(int c, int r) : cols(c), rows(r), top(size_t(c * r), 1), bottom(size_t(c * r), 1) {}
    void feed(const std::string& s) {
        static const std::regex sequence("^\x1b\\[([0-9;?]*)([A-Za-z])");
        int row = 0, col = 0;
        uint32_t fg = 0, bg = 0;
        for (size_t i = 0; i < s.size();) {
            std::smatch m;
            const std::string rest = s.substr(i, 64);
            if (std::regex_search(rest, m, sequence)) {
                std::vector<uint32_t> n;
                std::string p = m[1];
                for (size_t a = 0; a <= p.size();) {
                    const size_t b = std::min(p.find(';', a), p.size());
                    n.push_back(b > a ? uint32_t(std::stoul(p.substr(a, b - a))) : 0);
                    a = b + 1;
                }
                if (m[2] == "H") row = int(n[0]) - 1, col = int(n.size() > 1 ? n[1] : 1) - 1;
                for (size_t k = 0; m[2] == "m" && k < n.size(); ++k) {
                    if ((n[k] == 38 || n[k] == 48) && k + 4 < n.size() + 1 && n[k + 1] == 2) {
                        (n[k] == 38 ? fg : bg) = n[k + 2] << 16 | n[k + 3] << 8 | n[k + 4];
                        k += 4;
                    }
                }
                i += size_t(m.length(0));
            } else if (s.compare(i, 3, "\xe2\x96\x80") == 0 || s[i] == ' ') {
                const size_t at = size_t(row * cols + col);
                top[at] = s[i] == ' ' ? bg : fg;
                bottom[at] = bg;
                ++col;
                i += s[i] == ' ' ? 1 : 3;
            } else {
                ADD_FAILURE() << "unexpected byte " << int(s[i]);
                return;
            }
        }
    }
};

uint32_t rgb(const pc::DacColor& c) {
    return uint32_t(c.r << 2 | c.r >> 4) << 16 | uint32_t(c.g << 2 | c.g >> 4) << 8 |
           uint32_t(c.b << 2 | c.b >> 4);
}

// At 320 × 100 cells each half is one pixel: the cells show the frame itself.
TEST(HalfBlocks, EachHalfIsThePixelsItCoversAndOnlyChangesAreSentAgain) {
    Picture p;
    HalfBlocks blocks;
    blocks.configure({0, 0, 320, 100, 8, 16}, TerminalColours::Direct);
    blocks.set_frame(p.pixels, p.dac, 0xFF);
    std::string out;
    ASSERT_TRUE(blocks.write_changes(SIZE_MAX, out));
    Cells cells(320, 100);
    cells.feed(out);
    for (int row = 0; row < 100; ++row) {
        EXPECT_EQ(cells.top[size_t(row * 320 + 5)], rgb(p.dac[2 * row])) << row;
        EXPECT_EQ(cells.bottom[size_t(row * 320 + 5)], rgb(p.dac[2 * row + 1])) << row;
    }
    // One pixel changes: one cell is sent, at its place.
    p.pixels[size_t(77) * 320 + 33] = 200;
    blocks.set_frame(p.pixels, p.dac, 0xFF);
    out.clear();
    ASSERT_TRUE(blocks.write_changes(SIZE_MAX, out));
    EXPECT_NE(out.find("\x1b[39;34H"), std::string::npos) << out;
    EXPECT_LT(out.size(), 64u) << out;
    out.clear();
    EXPECT_TRUE(blocks.write_changes(SIZE_MAX, out));  // nothing left
    EXPECT_EQ(out, "\x1b[0m\x1b[0m");
}

TEST(HalfBlocks, AHalfIsTheMeanOfThePixelsWhoseCentresItCovers) {
    Picture p;
    for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = (i % 320) % 2 ? 1 : 3;
    p.dac[1] = {0, 0, 0};
    p.dac[3] = {63, 63, 63};
    HalfBlocks blocks;
    blocks.configure({0, 0, 160, 50, 8, 16}, TerminalColours::Direct);  // 2 × 2 pixels a half
    blocks.set_frame(p.pixels, p.dac, 0xFF);
    std::string out;
    blocks.write_changes(SIZE_MAX, out);
    Cells cells(160, 50);
    cells.feed(out);
    EXPECT_EQ(cells.top[0], 0x808080u);  // (255 + 0) / 2, rounded
    EXPECT_EQ(cells.bottom[160 * 49 + 159], 0x808080u);
}

// A budget sends part of the frame; the rest follows in the next calls, and
// what is sent is never sent twice.
TEST(HalfBlocks, ABudgetSendsThePictureInPartsThatAddUpToIt) {
    Picture p;
    HalfBlocks blocks, whole;
    for (HalfBlocks* b : {&blocks, &whole}) {
        b->configure({2, 1, 160, 60, 8, 16}, TerminalColours::Indexed256);
        b->set_frame(p.pixels, p.dac, 0xFF);
    }
    std::string all;
    ASSERT_TRUE(whole.write_changes(SIZE_MAX, all));
    size_t parts = 0, sent = 0;
    for (bool done = false; !done && parts < 1000; ++parts) {
        std::string out;
        done = blocks.write_changes(512, out);
        EXPECT_LE(out.size(), 512u + 64u);  // the budget and one cell past it at most
        sent += out.size();
    }
    EXPECT_GT(parts, 3u);
    EXPECT_LT(parts, 1000u);
    EXPECT_LT(sent, all.size() + parts * 64);
    EXPECT_EQ(all.find("38;2;"), std::string::npos) << "256 colours only";
}

TEST(TerminalLinkReplies, StatusAnswersAreTakenOutOfTheKeys) {
    TerminalLink link;
    const struct {
        std::string in, keys;
        int answers;
    } cases[] = {
        {"\x1b[0n", "", 1},
        {"a\x1b[0nb\x1b[0n", "ab", 2},
        {"\x1b[A\x1b", "\x1b[A\x1b", 0},  // keys and a lone Esc stay
        {"\x1b[0", "\x1b[0", 0},
    };
    for (const auto& c : cases) {
        std::string bytes = c.in;
        const size_t n = link.take_replies(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(bytes.substr(0, n), c.keys);
        EXPECT_EQ(link.wait(0).replies, c.answers);
    }
}

}  // namespace
}  // namespace host
