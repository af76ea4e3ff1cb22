// The inspector's letters when no font is found: the machine's 8 x 8 shapes,
// clipped to the window, so text is always drawn and never drawn outside it.
#include "host/sdl2/bitmap_text.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/font8x8.h"

namespace host {
namespace {

constexpr uint32_t kInk = 0xFFFFFFFF, kPaper = 0xFF202020, kUntouched = 0x12345678;

struct Canvas {
    int width, height;
    std::vector<uint32_t> pixels;
    Canvas(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), kUntouched) {}
    PixelTarget target() { return {pixels.data(), width, height, width}; }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

TEST(BitmapText, DrawsEachCharacterAsTheMachinesShape) {
    Canvas canvas(40, kBitmapLineSkip);
    EXPECT_EQ(draw_bitmap_text(canvas.target(), 0, 0, "A7", kInk, kPaper), 2 * kBitmapGlyphWidth);
    const int top = (kBitmapLineSkip - 8) / 2;
    for (int c = 0; c < 2; ++c) {
        const pc::Glyph8x8& glyph = pc::font8x8()[uint8_t("A7"[c])];
        for (int y = 0; y < kBitmapLineSkip; ++y)
            for (int x = 0; x < 8; ++x) {
                const int row = y - top;
                const bool set = row >= 0 && row < 8 && (glyph[size_t(row)] & (0x80 >> x));
                ASSERT_EQ(canvas.at(c * 8 + x, y), set ? kInk : kPaper)
                    << c << " " << x << "," << y;
            }
    }
    for (int y = 0; y < kBitmapLineSkip; ++y)
        EXPECT_EQ(canvas.at(16, y), kUntouched) << "nothing past the text";
}

// Text that runs off any edge is cut there; nothing outside the target is
// written (AddressSanitizer would name it) and the rest stays.
TEST(BitmapText, CutsTextAtEveryEdge) {
    struct Case {
        const char* what;
        int x, y;
        int width_drawn;
    };
    const Case cases[] = {
        {"off the left", -12, 0, 3 * 8}, {"off the right", 20, 0, 2 * 8},
        {"off the top", 0, -7, 3 * 8},   {"off the bottom", 0, 9, 3 * 8},
        {"wholly outside", 100, 100, 0}, {"left of it, past its end", -40, 0, 3 * 8},
    };
    for (const Case& c : cases) {
        Canvas canvas(36, 16);
        const int drawn = draw_bitmap_text(canvas.target(), c.x, c.y, "MWM", kInk, kPaper);
        EXPECT_EQ(drawn, c.width_drawn) << c.what;
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x) {
                const bool inside =
                    x >= c.x && x < c.x + 24 && y >= c.y && y < c.y + kBitmapLineSkip;
                if (!inside) {
                    ASSERT_EQ(canvas.at(x, y), kUntouched) << c.what << " " << x << "," << y;
                }
            }
    }
}

}  // namespace
}  // namespace host
