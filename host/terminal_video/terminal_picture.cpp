#include "host/terminal_video/terminal_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include <chafa.h>

#include "pc/video_frame.h"

extern char** environ;

namespace host {

TerminalCaps detect_terminal_caps(const TerminalChoice& asked) {
    TerminalCaps caps;
    ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environ);
    // The first match wins, so a terminal that offers several image formats gets Kitty before
    // sixels and sixels before iTerm2. With no match caps.pixels keeps its initial value.
    if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) {
        caps.pixels = TerminalPixels::Kitty;
    } else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) {
        caps.pixels = TerminalPixels::Sixels;
    } else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE)) {
        caps.pixels = TerminalPixels::Iterm2;
    }
    if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT)) {
        caps.colours = TerminalColours::Direct;
    } else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256)) {
        caps.colours = TerminalColours::Indexed256;
    } else {
        caps.colours = TerminalColours::Indexed16;
    }
    chafa_term_info_unref(info);

    // Applied after detection, so a request wins even when the database does not list that
    // ability. A word not named here leaves the detected value alone.
    const std::string_view pixels = asked.pixels;
    if (pixels == "blocks") caps.pixels = TerminalPixels::Blocks;
    if (pixels == "sixels") caps.pixels = TerminalPixels::Sixels;
    if (pixels == "kitty") caps.pixels = TerminalPixels::Kitty;
    if (pixels == "iterm2") caps.pixels = TerminalPixels::Iterm2;
    const std::string_view colours = asked.colours;
    if (colours == "direct") caps.colours = TerminalColours::Direct;
    if (colours == "256") caps.colours = TerminalColours::Indexed256;
    if (colours == "16") caps.colours = TerminalColours::Indexed16;
    return caps;
}

Placement place_picture(const TerminalSize& size, TerminalPixels pixels) {
    Placement p;
    const int cols = std::max(size.cols, 1);
    // An image on the last line would scroll the screen.
    const int rows = std::max(pixels == TerminalPixels::Blocks ? size.rows : size.rows - 1, 1);
    if (size.width_px > 0 && size.height_px > 0) {
        p.cell_width_px = std::clamp(size.width_px / std::max(size.cols, 1), 1, kMaxCellPx);
        p.cell_height_px = std::clamp(size.height_px / std::max(size.rows, 1), 1, kMaxCellPx);
    }
    // What the picture may take: the terminal, up to what it needs.
    int room_cols = std::min(cols, kMaxPictureCols), room_rows = std::min(rows, kMaxPictureRows);
    if (pixels != TerminalPixels::Blocks) {
        room_cols = std::max(1, std::min(room_cols, kMaxImageWidthPx / p.cell_width_px));
        room_rows = std::max(1, std::min(room_rows, kMaxImageHeightPx / p.cell_height_px));
    }
    // cols × cell width : rows × cell height = 4 : 3
    const double cols_per_row = 4.0 / 3.0 * p.cell_height_px / p.cell_width_px;
    p.rows = room_rows;
    p.cols = static_cast<int>(std::lround(room_rows * cols_per_row));
    if (p.cols > room_cols) {
        p.cols = room_cols;
        p.rows = std::clamp(static_cast<int>(std::lround(room_cols / cols_per_row)), 1, room_rows);
    }
    p.cols = std::max(p.cols, 1);
    p.col = (cols - p.cols) / 2;
    p.row = (rows - p.rows) / 2;
    return p;
}

// Both references belong to the TerminalPicture and are released in its destructor. info is set by
// the constructor, while canvas stays null until the first configure().
struct TerminalPicture::Chafa {
    ChafaTermInfo* info = nullptr;
    ChafaCanvas* canvas = nullptr;
};

TerminalPicture::TerminalPicture(const TerminalCaps& caps) : caps_(caps), chafa_(new Chafa) {
    // The terminal's own sequences when the database knows it, else the common ones.
    chafa_->info = chafa_term_db_detect(chafa_term_db_get_default(), environ);
    ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    // Fills in only the sequences that info lacks, so those detected for this terminal keep
    // priority. The fallback's reference can be dropped right after.
    chafa_term_info_supplement(chafa_->info, fallback);
    chafa_term_info_unref(fallback);
}

TerminalPicture::~TerminalPicture() {
    if (chafa_->canvas != nullptr) chafa_canvas_unref(chafa_->canvas);
    chafa_term_info_unref(chafa_->info);
    delete chafa_;
}

void TerminalPicture::configure(const Placement& where) {
    // A canvas has its geometry fixed when it is created, so a new placement needs a new canvas,
    // and an unchanged one returns here without any setup.
    if (chafa_->canvas != nullptr && where == configured_) return;
    if (chafa_->canvas != nullptr) chafa_canvas_unref(chafa_->canvas);
    // One thread: an image a frame is bound by the link, not by the encoder
    // (at 160 × 60 four workers cost a fifth more CPU for the same 26 frames
    // a second over 10 MB/s).
    chafa_set_n_threads(1);
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, where.cols, where.rows);
    chafa_canvas_config_set_cell_geometry(config, where.cell_width_px, where.cell_height_px);
    switch (caps_.pixels) {
        case TerminalPixels::Blocks:
            chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
            break;
        case TerminalPixels::Sixels:
            chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS);
            break;
        case TerminalPixels::Kitty:
            chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_KITTY);
            break;
        case TerminalPixels::Iterm2:
            chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_ITERM2);
            break;
    }
    switch (caps_.colours) {
        case TerminalColours::Direct:
            chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
            break;
        // The cube and the greys only: the first 16 are the user's theme, any colour at all.
        case TerminalColours::Indexed256:
            chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_INDEXED_240);
            break;
        case TerminalColours::Indexed16:
            chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_INDEXED_16);
            break;
    }
    // Half blocks: each cell shows two of the picture's rows in two colours,
    // the nearest a character comes to pixels and cheap for the library to pick.
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    // Restricts the library to half blocks, spaces and solid cells. The map matters in symbol
    // mode, where characters stand for the pixels.
    chafa_symbol_map_add_by_tags(
        symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_VHALF | CHAFA_SYMBOL_TAG_SPACE |
                                              CHAFA_SYMBOL_TAG_SOLID));
    chafa_canvas_config_set_symbol_map(config, symbols);
    // The configuration has taken the map by now, so this reference is no longer needed; the same
    // goes for the configuration once the canvas exists.
    chafa_symbol_map_unref(symbols);
    chafa_canvas_config_set_work_factor(config, 1.0f);
    chafa_canvas_config_set_preprocessing_enabled(config,
                                                  FALSE);  // the colours as the DAC gives them
    chafa_canvas_config_set_optimizations(config, CHAFA_OPTIMIZATION_REUSE_ATTRIBUTES);
    chafa_->canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    configured_ = where;
}

const std::string& TerminalPicture::draw(const uint8_t* rgb, const Placement& where) {
    configure(where);
    chafa_canvas_draw_all_pixels(chafa_->canvas, CHAFA_PIXEL_RGB8, rgb, pc::kScreenWidth,
                                 pc::kScreenHeight, pc::kScreenWidth * 3);
    GString* printed = chafa_canvas_print(chafa_->canvas, chafa_->info);
    const std::string_view text(printed->str, printed->len);

    // A synchronised update (ignored where unknown), each row at its place.
    out_.assign("\x1b[?2026h");
    size_t start = 0;
    int row = where.row;
    if (caps_.pixels != TerminalPixels::Blocks) {  // one image, placed at its corner
        out_ += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(where.col + 1) + 'H';
        out_.append(text);
        start = text.size() + 1;
    }
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) {
            out_ += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(where.col + 1) + 'H';
            out_.append(text.substr(start, end - start));
        }
        ++row;
        start = end + 1;
    }
    out_ += "\x1b[0m\x1b[?2026l";
    g_string_free(printed, TRUE);
    return out_;
}

}  // namespace host
