/*
 * Writes one snapshot out as a folder of PNGs and text files. write_machine_state makes the
 * folder, widens the DAC to an 8-bit palette for the pictures, then writes file after file from
 * contents the helpers build whole in memory. The first failure stops further writes and leaves
 * its reason in `why`, while files already written stay. Parts the snapshot lacks, such as a trace
 * or a palette history, are passed over without failing.
 */
#include "host/capture/state_dump.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include "pc/machine_snapshot.h"
#ifdef WAVE_HAVE_BLAME
#include "host/blame/blame_report.h"
#endif
#include "host/capture/png_file.h"
#include "host/capture/sound_state_text.h"
#include "host/files/file_writer.h"
#include "pc/dac.h"
#include "pc/text_rows.h"
#include "pc/text_screen.h"
#include "pc/video_bios.h"

namespace host {

namespace {

constexpr int kCell = 16;  // palette grid: 16 × 16 cells of 16 × 16 pixels

RgbPalette widened(const std::array<pc::DacColor, 256>& dac) {
    RgbPalette palette{};
    for (int i = 0; i < 256; ++i) {
        const pc::DacColor c = dac[size_t(i)];
        palette[size_t(i)] = {pc::expand_6_to_8(c.r), pc::expand_6_to_8(c.g),
                              pc::expand_6_to_8(c.b)};
    }
    return palette;
}

std::vector<uint8_t> text_bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

bool write_whole_file(const std::string& path, const std::vector<uint8_t>& bytes,
                      std::string& why) {
    if (bytes.empty()) {  // an encoder that ran out of memory; no dump file is empty
        why = "cannot encode " + path;
        return false;
    }
    return files::write_whole_file(path, bytes.data(), bytes.size(), why);
}

std::string palette_text(const pc::MachineSnapshot& state) {
    std::string text;
    char line[64];
    std::snprintf(line, sizeof line, "mask %02X\n# index red green blue (0..63)\n",
                  state.pixel_mask);
    text += line;
    for (int i = 0; i < 256; ++i) {
        const pc::DacColor c = state.dac[size_t(i)];
        std::snprintf(line, sizeof line, "%3d %2u %2u %2u\n", i, c.r, c.g, c.b);
        text += line;
    }
    return text;
}

// Each pixel finds its register from its cell: x = 40, y = 20 lies in column 2 of row 1, so it
// shows register 1 * 16 + 2 = 18.
std::vector<uint8_t> palette_grid(const RgbPalette& palette) {
    std::vector<uint8_t> rgb(size_t(16 * kCell) * 16 * kCell * 3);
    for (int y = 0; y < 16 * kCell; ++y)
        for (int x = 0; x < 16 * kCell; ++x) {
            const auto& c = palette[size_t(y / kCell) * 16 + size_t(x / kCell)];
            std::memcpy(&rgb[(size_t(y) * 16 * kCell + size_t(x)) * 3], c.data(), 3);
        }
    return rgb;
}

std::string heap_text(const pc::MachineSnapshot& state) {
    std::string text = "# segment bytes name\n";
    char line[96];
    for (const pc::HeapBlockView& b : state.heap) {
        // A block of 0 bytes is a free one. A dash stands in for a missing name, so that a used
        // block's line still has three fields.
        if (b.bytes == 0)
            std::snprintf(line, sizeof line, "%04X free\n", b.segment);
        else
            std::snprintf(line, sizeof line, "%04X %u %s\n", b.segment, b.bytes,
                          b.name.empty() ? "-" : b.name.c_str());
        text += line;
    }
    return text;
}

std::string machine_text(const pc::MachineSnapshot& state) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "time %llu.%09llu\nrefresh %llu\nmode %02Xh\nframes %llu\nmouse %d %d\n"
                  "port60 %02X\nkeys %zu\n",
                  static_cast<unsigned long long>(state.time_ns / 1'000'000'000u),
                  static_cast<unsigned long long>(state.time_ns % 1'000'000'000u),
                  static_cast<unsigned long long>(state.refresh), unsigned(state.mode),
                  static_cast<unsigned long long>(state.frames_presented), state.mouse_x,
                  state.mouse_y, state.keyboard_port, state.keys_buffered);
    // The same speaker lines as in a shot's sound file, so the two can be compared.
    return text + speaker_lines(state.sound);
}

// The registers at each refresh held, a column each: `width` × 256 RGB.
std::vector<uint8_t> history_picture(const pc::PaletteHistory& history, uint64_t last, int& width) {
    const pc::PaletteHistory::Span span = history.span(last);
    width = static_cast<int>(span.shown.size());
    std::vector<uint8_t> rgb(span.shown.size() * 256 * 3);
    for (size_t x = 0; x < span.shown.size(); ++x) {
        for (size_t y = 0; y < 256; ++y) {
            // Rows are registers and columns refreshes: with 100 columns, register 2 at column 5
            // starts at byte (2 * 100 + 5) * 3 = 615.
            uint8_t* at = rgb.data() + (y * span.shown.size() + x) * 3;
            const pc::DacColor c = span.shown[x][y];
            at[0] = pc::expand_6_to_8(c.r);
            at[1] = pc::expand_6_to_8(c.g);
            at[2] = pc::expand_6_to_8(c.b);
        }
    }
    return rgb;
}

}  // namespace

// `cells` must hold all 25 rows of 80 pairs, since nothing here looks at its size;
// write_text_screen checks it before calling.
std::string text_screen_text(const std::vector<uint8_t>& cells) {
    std::string text =
        "# the text screen: 25 rows as UTF-8 (code page 437), then their attributes\n";
    for (int row = 0; row < pc::kTextRows; ++row)
        text += pc::text_row_utf8(cells.data(), row) + "\n";
    text += "# attributes, a cell's two hex digits: background and foreground\n";
    static const char kHex[] = "0123456789ABCDEF";
    for (int row = 0; row < pc::kTextRows; ++row) {
        for (int column = 0; column < pc::kTextColumns; ++column) {
            // The attribute is the second byte of a pair: row 1, column 0 is at (80 + 0) * 2 + 1 =
            // 161. Its high four bits print first.
            const uint8_t attribute =
                cells[(size_t(row) * pc::kTextColumns + size_t(column)) * 2 + 1];
            text += kHex[attribute >> 4];
            text += kHex[attribute & 15];
        }
        text += '\n';
    }
    return text;
}

namespace {

// In text mode, the text screen as text and as its 720 × 400 picture.
bool write_text_screen(const pc::MachineSnapshot& state, const std::string& base,
                       std::string& why) {
    // Either size being off means there is no text screen to write, as in graphics mode, and
    // counts as success so that the dump goes on.
    if (state.text_pixels.size() != size_t{pc::kTextScreenWidth} * pc::kTextScreenHeight ||
        state.text_cells.size() != size_t{pc::kTextColumns} * pc::kTextRows * 2)
        return true;
    // The text screen is coloured from the power-on palette, not the snapshot's DAC, so a
    // program's palette changes do not show in text.png. It is widened once, at the first use.
    static const RgbPalette colours = widened(pc::power_on_palette());
    return write_whole_file(base + "text.txt", text_bytes(text_screen_text(state.text_cells)),
                            why) &&
           write_whole_file(base + "text.png",
                            encode_indexed_png(state.text_pixels.data(), pc::kTextScreenWidth,
                                               pc::kTextScreenHeight, colours, kTextPixels),
                            why);
}

}  // namespace

bool write_machine_state(const pc::MachineSnapshot& state, const std::string& folder,
                         std::string& why) {
    // Only the last folder of the path is made, so its parent must exist. A folder already there
    // is accepted and written into again.
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        why = "cannot make " + folder + ": " + std::strerror(errno);
        return false;
    }
    const std::string base = folder + "/";
    const RgbPalette palette = widened(state.dac);
    const auto picture = [&](const std::vector<uint8_t>& pixels) {
        return encode_indexed_png(pixels.data(), pc::kScreenWidth, pc::kScreenHeight, palette,
                                  kFramePixels);
    };
    // && stops at the first file that fails, so no later write can replace its reason in `why`.
    bool ok = write_whole_file(base + "screen.png", picture(state.screen), why) &&
              write_whole_file(base + "palette.png",
                               encode_rgb_png(palette_grid(palette).data(), 16 * kCell, 16 * kCell),
                               why) &&
              write_whole_file(base + "dac.txt", text_bytes(palette_text(state)), why) &&
              write_whole_file(base + "heap.txt", text_bytes(heap_text(state)), why) &&
              write_whole_file(base + "machine.txt", text_bytes(machine_text(state)), why) &&
              write_whole_file(base + "fm.txt", text_bytes(fm_text(state.sound)), why) &&
              write_text_screen(state, base, why);
    for (const pc::HeapBlockView& b : state.heap) {
        // A block without a picture appears only in heap.txt. Unnamed ones go by their segment:
        // 2A3F gives block-2A3F.png.
        if (!ok || b.pixels.empty()) continue;
        char name[32];
        std::snprintf(name, sizeof name, "block-%04X", b.segment);
        ok = write_whole_file(base + (b.name.empty() ? name : b.name) + ".png", picture(b.pixels),
                              why);
    }
    if (ok && !state.trace.empty())
        ok = write_whole_file(base + "trace.txt", text_bytes(state.trace), why);
#ifdef WAVE_HAVE_BLAME
    if (ok && state.blame)
        ok = write_whole_file(base + "blame.txt", text_bytes(blame_report(state)), why);
#endif
    if (ok && state.palette_history) {
        int width = 0;
        const std::vector<uint8_t> rgb =
            history_picture(*state.palette_history, state.refresh, width);
        // A history with no refresh to show has no columns to encode; the file is left out and
        // `ok` stays true.
        if (width > 0)
            ok = write_whole_file(base + "palette-history.png",
                                  encode_rgb_png(rgb.data(), width, 256), why);
    }
    return ok;
}

}  // namespace host
