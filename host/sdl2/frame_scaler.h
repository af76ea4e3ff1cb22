// The frame scaled to the window in one pass, from tables made once per size.
//
// Each output column and each output row has a tap: the source pixel it shows
// and, where it lies at the edge of two source pixels, the next one and the
// share of it (0..256). `sharp` is sharp bilinear: the frame blown up by the
// whole factor at or above the window's (nearest), then sampled bilinearly,
// so every emulated pixel keeps a crisp, even cell and only the output pixel
// at each edge (one at most) is blended; `nearest` never blends; `integer`
// rows are whole multiples, its columns as `sharp`. The CRT look adds a
// brightness to each row (scan lines dark between the emulated rows). The
// window's GL program reads the same tables, so both paths draw the same
// picture. No SDL here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/sdl2/window_geometry.h"
#include "host/launch/window_options.h"
#include "pc/host.h"

namespace host {

struct ScaleTap {
    uint16_t first = 0;   // source pixel
    uint16_t second = 0;  // the next, when blended (else equal to first)
    uint16_t weight = 0;  // share of `second`, 0..256
};

// The taps of `out` output pixels over `in` source pixels.
std::vector<ScaleTap> scale_taps(int in, int out, Scaling scaling);

// Brightness 0..256 of each of `out` rows over `in` source rows with scan
// lines: full at the middle of an emulated row, darker toward its edges. All
// 256 when the rows are too few for scan lines to show (under 2 per row).
std::vector<uint16_t> scan_line_levels(int in, int out);

struct ScalerTables {
    Rect dest{0, 0, 0, 0};  // where the picture goes in the drawable
    std::vector<ScaleTap> columns, rows;
    std::vector<uint16_t> levels;  // per row; empty without scan lines
    // Columns as runs for the software scaler: `count` output pixels of one tap.
    struct Run {
        ScaleTap tap;
        uint16_t count;
    };
    std::vector<Run> runs;
    uint64_t serial = 0;  // set by the owner, changed whenever the tables are
};

ScalerTables make_scaler_tables(const Rect& dest, Scaling scaling, Look look);

// 0..255 channels: a blend of `a` and `b` with `weight` of `b` (0..256), rounded.
inline uint32_t blend_channel(uint32_t a, uint32_t b, uint32_t weight) {
    return (a * (256 - weight) + b * weight + 128) >> 8;
}

// Which source rows changed since the last frame drawn: all when unknown.
struct SourceDamage {
    bool all = true;
    bool row[200] = {};
};

// Draws frames through one set of tables into 32-bit pixels whose four bytes
// are channels of 8 bits each (any order: `palette` gives each index's pixel
// in the target's layout).
class FrameScaler {
public:
    void set_tables(ScalerTables tables);
    const ScalerTables& tables() const { return tables_; }

    // Draws the output rows whose source rows are damaged into `out` (the
    // dest rectangle's top-left pixel, `pitch` bytes a row). `alpha` is OR-ed
    // into rows darkened by scan lines. Appends each band of rows written, as
    // [first, end) in dest rows, to `bands`.
    void draw(const uint8_t* indexes, const uint32_t* palette, const SourceDamage& damage,
              uint32_t alpha, uint8_t* out, size_t pitch, std::vector<std::pair<int, int>>& bands);

private:
    const uint32_t* line(const uint8_t* indexes, const uint32_t* palette, int row);

    ScalerTables tables_;
    std::vector<uint32_t> lines_[2];  // source rows scaled across, by row parity
    int line_row_[2] = {-1, -1};
};

// The whole frame as the window draws it at `w` × `h` (its picture filling
// that size), as packed 8-bit RGB; with the CRT look and `shadow_mask` (the GL
// path's) also the mask's stripes. For the screenshots' 4:3 copy.
void draw_picture_rgb(const pc::Frame& frame, int w, int h, Scaling scaling, Look look,
                      bool shadow_mask, uint8_t* rgb);

// The shadow mask's light for the two phosphors a column is not (the GL program's too).
inline constexpr float kShadowMaskLevel = 0.85f;

}  // namespace host
