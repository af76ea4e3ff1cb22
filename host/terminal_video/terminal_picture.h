// What the terminal offers and where on it the 4:3 picture goes; and the
// frame as a pixel image (sixels, kitty, iterm2) drawn by libchafa, wrapped in
// cursor moves and a synchronised update so the terminal shows it whole.
// Half blocks are the host's own (half_blocks.h).
#pragma once

#include <cstdint>
#include <string>

namespace host {

enum class TerminalPixels : uint8_t { Blocks, Sixels, Kitty, Iterm2 };
enum class TerminalColours : uint8_t { Direct, Indexed256, Indexed16 };

struct TerminalCaps {
    TerminalPixels pixels = TerminalPixels::Blocks;
    TerminalColours colours = TerminalColours::Direct;
};

// What the user asks of the picture instead of what the terminal offers:
// "blocks", "sixels", "kitty", "iterm2"; "direct", "256", "16"; empty: as offered.
struct TerminalChoice {
    std::string pixels, colours;
};

// What the terminal named by the environment (TERM, COLORTERM, ...) offers,
// as the library's terminal database knows it, with what `asked` overrides.
TerminalCaps detect_terminal_caps(const TerminalChoice& asked = {});

struct TerminalSize {
    int cols = 80, rows = 24;
    int width_px = 0, height_px = 0;  // 0 when the terminal does not say
};

// What the picture needs of a terminal, whatever size it says it is (a
// terminal may say 65535 x 65535): half blocks show 320 x 200 in 320 x 100
// cells, so past 1024 x 768 cells each pixel only takes more of the same
// colour; a pixel image past 4096 x 3072 shows nothing more of a 320 x 200
// frame and costs 48 MB a frame; a cell larger than 256 pixels is no font.
inline constexpr int kMaxPictureCols = 1024, kMaxPictureRows = 768;
inline constexpr int kMaxImageWidthPx = 4096, kMaxImageHeightPx = 3072;
inline constexpr int kMaxCellPx = 256;

// The picture's place in cells (0-based), centred, as large as fits at 4:3
// and as the limits above allow.
struct Placement {
    int col = 0, row = 0, cols = 0, rows = 0;
    int cell_width_px = 8, cell_height_px = 16;  // for pixel output
    bool operator==(const Placement&) const = default;
};
Placement place_picture(const TerminalSize& size, TerminalPixels pixels);

class TerminalPicture {
public:
    explicit TerminalPicture(const TerminalCaps& caps);
    ~TerminalPicture();
    TerminalPicture(const TerminalPicture&) = delete;
    TerminalPicture& operator=(const TerminalPicture&) = delete;

    // The bytes that draw a 320 × 200 RGB frame at `where`.
    const std::string& draw(const uint8_t* rgb, const Placement& where);

    const TerminalCaps& caps() const { return caps_; }

private:
    void configure(const Placement& where);

    TerminalCaps caps_;
    struct Chafa;
    Chafa* chafa_;
    Placement configured_{};
    std::string out_;
};

}  // namespace host
