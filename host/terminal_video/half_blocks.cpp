/*
 * Turns a frame into coloured half-block cells and writes only the cells the terminal does not
 * show yet. configure sizes the sampling tables and both cell arrays, so it must run before
 * set_frame or write_changes. set_frame averages the source pixels under each half cell into
 * wanted_, already reduced to the colours the terminal takes. write_changes compares wanted_ with
 * shown_, appends escape sequences for the differences and records them as shown, leaving what
 * exceeds the budget for a later call.
 */
#include "host/terminal_video/half_blocks.h"

#include <algorithm>
#include <cstdio>

namespace host {

namespace {

constexpr int kWidth = pc::kScreenWidth, kHeight = pc::kScreenHeight;

// Source pixels whose centres lie in [i n / d, (i + 1) n / d): from first(i) to first(i + 1).
std::vector<uint16_t> centre_bounds(int n, int d) {
    // The quotient below is a ceiling; its numerator is at least d - 1, so truncation always
    // rounds down. For n = 200 and d = 48 the bounds begin 0, 4, 8, 12, 17: parts of four or five
    // pixels. With d above n, neighbouring bounds can be equal, an empty part that set_frame
    // widens to one pixel.
    std::vector<uint16_t> from(size_t(d) + 1);
    for (int i = 0; i <= d; ++i) {
        // The first pixel p with p + 0.5 >= i n / d.
        const int64_t p = (int64_t{2} * i * n - d + 2 * int64_t{d} - 1) / (2 * int64_t{d});
        from[size_t(i)] = static_cast<uint16_t>(std::clamp<int64_t>(p, 0, n));
    }
    return from;
}

constexpr uint8_t kCube[6] = {0, 95, 135, 175, 215, 255};

// Returns the level's index, not its value. Ties keep the lower one: 115 lies 20 from both 95 and
// 135 and gives 1.
int nearest_cube(int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
        if (std::abs(kCube[i] - v) < std::abs(kCube[best] - v)) best = i;
    }
    return best;
}

// The xterm colours of indexes 0..15.
constexpr uint8_t kBasic[16][3] = {{0, 0, 0},       {205, 0, 0},   {0, 205, 0},   {205, 205, 0},
                                   {0, 0, 238},     {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
                                   {127, 127, 127}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                   {92, 92, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// Squared, which is enough for comparing; the largest value, 3 * 255 * 255 = 195075, fits an int.
int distance(int r, int g, int b, int r2, int g2, int b2) {
    return (r - r2) * (r - r2) + (g - g2) * (g - g2) + (b - b2) * (b - b2);
}

void append_number(std::string& out, uint32_t v) {
    char digits[12];
    const int n = std::snprintf(digits, sizeof digits, "%u", v);
    out.append(digits, static_cast<size_t>(n));
}

}  // namespace

void HalfBlocks::configure(const Placement& where, TerminalColours colours) {
    // The emptiness test lets the first call through even when its arguments equal the members'
    // defaults.
    if (where == where_ && colours == colours_ && !wanted_.empty()) return;
    where_ = where;
    colours_ = colours;
    column_from_ = centre_bounds(kWidth, std::max(where.cols, 1));
    row_from_ = centre_bounds(kHeight, std::max(where.rows, 1) * 2);
    // The clamp to one column and one row is repeated in set_frame and write_changes; all must
    // agree, or their indexes leave these arrays.
    wanted_.assign(size_t(std::max(where.cols, 1)) * size_t(std::max(where.rows, 1)) * 2, 0);
    // kUnknown is neither a 24-bit colour nor a palette index, so it matches no wanted value and
    // forces the cell out.
    shown_.assign(wanted_.size(), kUnknown);
}

void HalfBlocks::forget_shown() {
    std::fill(shown_.begin(), shown_.end(), kUnknown);
}

uint32_t HalfBlocks::quantised(uint32_t rgb) const {
    const int r = static_cast<int>(rgb >> 16 & 255), g = static_cast<int>(rgb >> 8 & 255),
              b = static_cast<int>(rgb & 255);
    if (colours_ == TerminalColours::Direct) return rgb;
    if (colours_ == TerminalColours::Indexed256) {
        const int cr = nearest_cube(r), cg = nearest_cube(g), cb = nearest_cube(b);
        const int cube = distance(r, g, b, kCube[cr], kCube[cg], kCube[cb]);
        // The grey ramp is 24 steps from 8 to 238, ten apart; adding 5 rounds to the nearest. For
        // (128, 128, 128) the step is 125 / 10 = 12, grey 128 at distance 0, against 147 for cube
        // level 135, so the result is 244. On a tie the cube wins.
        const int grey_step = std::clamp(((r + g + b) / 3 - 8 + 5) / 10, 0, 23);
        const int grey = 8 + 10 * grey_step;
        if (distance(r, g, b, grey, grey, grey) < cube) return uint32_t(232 + grey_step);
        return uint32_t(16 + 36 * cr + 6 * cg + cb);
    }
    int best = 0;
    for (int i = 1; i < 16; ++i) {
        if (distance(r, g, b, kBasic[i][0], kBasic[i][1], kBasic[i][2]) <
            distance(r, g, b, kBasic[best][0], kBasic[best][1], kBasic[best][2]))
            best = i;
    }
    return uint32_t(best);
}

void HalfBlocks::set_frame(const std::array<uint8_t, pc::kScreenBytes>& pixels,
                           const std::array<pc::DacColor, 256>& dac, uint8_t pixel_mask) {
    // The palette is expanded once per frame, with the mask applied to the index here, so the
    // pixel loop is a plain lookup.
    uint32_t rgb[256];
    for (int i = 0; i < 256; ++i) {
        const pc::DacColor c = dac[static_cast<uint8_t>(i & pixel_mask)];
        rgb[i] = uint32_t{pc::expand_6_to_8(c.r)} << 16 | uint32_t{pc::expand_6_to_8(c.g)} << 8 |
                 uint32_t{pc::expand_6_to_8(c.b)};
    }
    const int cols = std::max(where_.cols, 1), halves = std::max(where_.rows, 1) * 2;
    std::vector<uint32_t> sums(size_t(cols) * 3);
    for (int half = 0; half < halves; ++half) {
        std::fill(sums.begin(), sums.end(), 0);
        const int y0 = row_from_[size_t(half)],
                  y1 = std::max<int>(row_from_[size_t(half) + 1], y0 + 1);
        // At least 1: a half with no row of its own takes the row at y0, and the clamps hold y0 to
        // the last row when the picture is drawn larger than the source.
        const int rows = std::min(y1, kHeight) - std::min(y0, kHeight - 1);
        for (int y = std::min(y0, kHeight - 1); y < std::min(y1, kHeight); ++y) {
            const uint8_t* line = pixels.data() + size_t(y) * kWidth;
            for (int col = 0; col < cols; ++col) {
                const int x0 = std::min<int>(column_from_[size_t(col)], kWidth - 1);
                const int x1 = std::max<int>(column_from_[size_t(col) + 1], x0 + 1);
                uint32_t* s = &sums[size_t(col) * 3];
                for (int x = x0; x < std::min(x1, kWidth); ++x) {
                    const uint32_t c = rgb[line[x]];
                    s[0] += c >> 16 & 255;
                    s[1] += c >> 8 & 255;
                    s[2] += c & 255;
                }
            }
        }
        for (int col = 0; col < cols; ++col) {
            const int x0 = std::min<int>(column_from_[size_t(col)], kWidth - 1);
            const int x1 = std::min(std::max<int>(column_from_[size_t(col) + 1], x0 + 1), kWidth);
            // These bounds must be computed as in the summing loop above, so that n is the number
            // of pixels added. Adding n / 2 rounds the mean: a sum of 1000 over 16 pixels gives
            // 1008 / 16 = 63.
            const uint32_t n = uint32_t(std::max(1, (x1 - x0) * std::max(rows, 1)));
            const uint32_t* s = &sums[size_t(col) * 3];
            const uint32_t mean =
                (s[0] + n / 2) / n << 16 | (s[1] + n / 2) / n << 8 | (s[2] + n / 2) / n;
            // Halves interleaved by cell: [row][col][top, bottom].
            wanted_[(size_t(half / 2) * size_t(cols) + size_t(col)) * 2 + size_t(half % 2)] =
                quantised(mean);
        }
    }
}

bool HalfBlocks::write_changes(size_t budget, std::string& out) {
    const size_t start = out.size();
    const int cols = std::max(where_.cols, 1), rows = std::max(where_.rows, 1);
    // Each call starts from a reset with colours and cursor position unknown, so it depends on
    // nothing an earlier call left set.
    uint32_t fg = kUnknown, bg = kUnknown;
    int at_row = -1, at_col = -1;
    auto colour = [&](bool foreground, uint32_t c) {
        if (colours_ == TerminalColours::Direct) {
            out += foreground ? "38;2;" : "48;2;";
            append_number(out, c >> 16 & 255);
            out += ';';
            append_number(out, c >> 8 & 255);
            out += ';';
            append_number(out, c & 255);
        } else if (colours_ == TerminalColours::Indexed256 || c >= 8) {
            out += foreground ? "38;5;" : "48;5;";
            append_number(out, c);
        } else {
            append_number(out, (foreground ? 30 : 40) + c);
        }
    };
    out += "\x1b[0m";
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            const size_t cell = (size_t(row) * size_t(cols) + size_t(col)) * 2;
            const uint32_t top = wanted_[cell], bottom = wanted_[cell + 1];
            if (shown_[cell] == top && shown_[cell + 1] == bottom) continue;
            // Checked between cells, so a sequence is never cut in two, but the last cell may run
            // past the budget. The reset above counts too.
            if (out.size() - start >= budget) return false;
            // Printing a cell moves the cursor one column right, so a run of changed neighbours
            // needs one move only. Terminal coordinates count from 1.
            if (row != at_row || col != at_col) {
                out += "\x1b[";
                append_number(out, uint32_t(where_.row + row + 1));
                out += ';';
                append_number(out, uint32_t(where_.col + col + 1));
                out += 'H';
            }
            // A cell of one colour is a space on that background.
            const bool plain = top == bottom;
            // A plain cell shows no foreground, so fg is left as it was and a later cell may still
            // reuse it.
            const bool set_fg = !plain && fg != top, set_bg = bg != bottom;
            if (set_fg || set_bg) {
                out += "\x1b[";
                if (set_fg) colour(true, top);
                if (set_fg && set_bg) out += ';';
                if (set_bg) colour(false, bottom);
                out += 'm';
                if (set_fg) fg = top;
                if (set_bg) bg = bottom;
            }
            out += plain ? " " : "\xe2\x96\x80";  // U+2580 upper half block
            // Recorded when appended, not when sent: the caller must deliver all of out, or call
            // forget_shown.
            shown_[cell] = top;
            shown_[cell + 1] = bottom;
            at_row = row;
            at_col = col + 1;
        }
    }
    out += "\x1b[0m";
    return true;
}

}  // namespace host
