// Writes, as a binary PPM of 720 × 400, the text screen that holds LINE...
// (one argument each, from row 0, in attribute 07h) with the cursor just after
// the last: what a window showing the console must show, drawn by the text
// screen's own code with the console font and the power-on colours.
//   text_screen_picture out.ppm LINE...
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "pc/text_font.h"
#include "pc/text_screen.h"
#include "pc/video_bios.h"

int main(int argc, char** argv) {
    constexpr int kColumns = 80, kRows = 25;
    if (argc < 2 || argc - 2 > kRows) {
        std::fprintf(stderr, "usage: text_screen_picture out.ppm LINE... (at most %d)\n", kRows);
        return 2;
    }
    std::vector<uint8_t> cells(size_t{kColumns} * kRows * 2);
    for (size_t i = 0; i < cells.size(); i += 2) {
        cells[i] = ' ';
        cells[i + 1] = 0x07;
    }
    pc::TextCursor cursor;
    // The BIOS's shape, lines 6-7 of 8, as the machine draws it in a cell of 16.
    cursor.start = 13;
    cursor.end = 15;
    for (int row = 0; row + 2 < argc; ++row) {
        const std::string_view line = argv[row + 2];
        if (line.size() > kColumns) {
            std::fprintf(stderr, "text_screen_picture: line %d is over %d columns\n", row + 1,
                         kColumns);
            return 2;
        }
        for (size_t column = 0; column < line.size(); ++column)
            cells[(size_t(row) * kColumns + column) * 2] = static_cast<uint8_t>(line[column]);
        cursor.row = row;
        cursor.column = static_cast<int>(line.size());
    }
    pc::TextScreenPixels pixels{};
    pc::render_text_screen(cells.data(), pc::console_text_font(), cursor, pixels);
    const std::array<pc::DacColor, 256> colours = pc::power_on_palette();

    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", pc::kTextScreenWidth, pc::kTextScreenHeight);
    std::vector<uint8_t> rgb(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const pc::DacColor c = colours[pixels[i]];
        rgb[i * 3] = pc::expand_6_to_8(c.r);
        rgb[i * 3 + 1] = pc::expand_6_to_8(c.g);
        rgb[i * 3 + 2] = pc::expand_6_to_8(c.b);
    }
    const bool written = std::fwrite(rgb.data(), 1, rgb.size(), out) == rgb.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "text_screen_picture: %s not written whole\n", argv[1]);
        return 1;
    }
    return 0;
}
