/*
 * Words who last wrote the pixel or colour under the pointer, and folds hover text into rows. With
 * WAVE_HAVE_BLAME, both lookups find a mark in the snapshot and pass it to written_text; the
 * leading comma lets the result follow other hover text. Without it they return empty strings, so
 * callers need no conditional of their own.
 */
#include "host/sdl2/machine_window_blame.h"

#ifdef WAVE_HAVE_BLAME
#include "host/blame/blame_text.h"
#include "pc/blame_view.h"
#endif

namespace host {

#ifdef WAVE_HAVE_BLAME
namespace {
// Read once, on the window's thread, the first time a writer is named.
Symbols& symbols() {
    static Symbols names;
    return names;
}

// Only blocks with pixels count as pictures, but the marks are parallel to the whole heap list. If
// blocks 0 and 2 have pixels, picture 2 is heap[2]. The caller must have checked s.blame.
const std::vector<pc::BlameMark>* marks_of(const pc::MachineSnapshot& s, int picture) {
    if (picture == 0) return &s.blame->frame;
    int n = 0;
    for (size_t i = 0; i < s.heap.size() && i < s.blame->heap.size(); ++i)
        if (!s.heap[i].pixels.empty() && ++n == picture) return &s.blame->heap[i];
    return nullptr;
}
}  // namespace

std::string pixel_blame(const pc::MachineSnapshot& s, int picture, uint32_t offset) {
    if (!s.blame) return {};
    const std::vector<pc::BlameMark>* marks = marks_of(s, picture);
    if (marks == nullptr || offset >= marks->size()) return {};
    return ", " + written_text(*s.blame->stacks, (*marks)[offset], symbols(), false);
}

std::string colour_blame(const pc::MachineSnapshot& s, uint8_t index) {
    if (!s.blame) return {};
    return ", " + written_text(*s.blame->stacks, s.blame->colours[index], symbols(), true);
}
#else
std::string pixel_blame(const pc::MachineSnapshot&, int, uint32_t) {
    return {};
}
std::string colour_blame(const pc::MachineSnapshot&, uint8_t) {
    return {};
}
#endif

namespace {
// UTF-8 continuation bytes (10xxxxxx) are skipped, so the three bytes of "…" count as one.
size_t characters(const std::string& text) {
    size_t n = 0;
    for (const char c : text) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
    return n;
}
}  // namespace

std::vector<std::string> hover_rows(const std::string& text, size_t columns, size_t rows) {
    std::vector<std::string> out;
    std::string row, word;
    const auto put_word = [&] {
        // The 1 is the joining space: in 10 columns, a row of 5 takes a word of 4, but not one of
        // 5.
        if (!row.empty() && characters(row) + 1 + characters(word) > columns) {
            out.push_back(row);
            row.clear();
        }
        row += (row.empty() ? "" : " ") + word;
        word.clear();
    };
    for (const char c : text) {
        if (c == ' ') {
            put_word();
        } else {
            word += c;
        }
    }
    // The last word has no space after it to flush it.
    put_word();
    if (!row.empty()) out.push_back(row);
    if (out.size() > rows) {
        out.resize(rows);
        out.back() += " …";
    }
    return out;
}

}  // namespace host
