/*
 * Turns what the pointer is on into a watchpoint, and shows and edits the run's list of them. No
 * list is kept here: setting and removing each fetch the run's list, change that copy and hand the
 * whole of it back through replace. Drawing and clicking must agree on the layout, a title, two
 * lines for the last hit, then one entry a line, which is why both use kListFirstLine.
 */
#include "host/sdl2/machine_window_watches.h"

#include <algorithm>

namespace host {

namespace {

using L = MachineWindowLayout;
constexpr uint32_t kText = 0xFFD8D8D8, kDim = 0xFF909090, kAlert = 0xFFFFC040;

// The first line of the list under the panel's title and the hit's two.
constexpr int kListFirstLine = 3;

}  // namespace

// Fills a local watchpoint and copies it to out only on success, so out is untouched when the
// answer is false.
bool watchpoint_at(const L::Hit& hit, const pc::MachineSnapshot& shown, pc::Watchpoint& out) {
    pc::Watchpoint w;
    if (hit.kind == L::Hit::Colour || hit.kind == L::Hit::History) {  // a row of the history too
        w.kind = pc::Watchpoint::Kind::Colour;
        w.first = w.last = hit.index;
    } else if (hit.kind == L::Hit::Pixel) {
        w.offset = hit.offset;
        w.length = 1;
        if (hit.picture == 0) {
            w.kind = pc::Watchpoint::Kind::Memory;
            w.segment = pc::kVideoSegment;
        } else {
            // The picture's buffer: by its name where it has one, so it is
            // followed wherever the heap puts it next.
            int n = 0;
            const pc::HeapBlockView* block = nullptr;
            // Pictures above 0 number the heap blocks that have pixels, counting from 1. If the
            // first of three blocks has none, picture 2 is the third block. A number beyond the
            // count leaves block null.
            for (const pc::HeapBlockView& b : shown.heap)
                if (!b.pixels.empty() && ++n == hit.picture) block = &b;
            if (block == nullptr) return false;
            w.kind =
                block->name.empty() ? pc::Watchpoint::Kind::Memory : pc::Watchpoint::Kind::Block;
            w.segment = block->segment;
            w.block = block->name;
        }
    } else {
        return false;
    }
    out = w;
    return true;
}

std::string InspectorWatches::set_at(const L::Hit& hit, const pc::MachineSnapshot& shown) {
    const auto& watches = link_.watches();
    pc::Watchpoint w;
    // An empty list function means nobody keeps watchpoints for this run. Only list is tested, so
    // whoever sets it must set replace as well.
    if (!watches.list || !watchpoint_at(hit, shown, w)) return {};
    std::vector<pc::Watchpoint> list = watches.list();
    if (std::find(list.begin(), list.end(), w) != list.end()) return "already watched: " + w.text();
    list.push_back(w);
    watches.replace(std::move(list));
    return "watching " + w.text();
}

std::string InspectorWatches::click(int x, int y, int line) {
    const L::Rect panel = L::watches();
    const auto& watches = link_.watches();
    if (!watches.list || !panel.contains(x, y) || line <= 0) return {};
    const int row = (y - panel.y) / line - kListFirstLine;
    std::vector<pc::Watchpoint> list = watches.list();
    if (row < 0 || size_t(row) >= list.size()) return {};
    const std::string text = list[size_t(row)].text();
    list.erase(list.begin() + row);
    watches.replace(std::move(list));
    return "removed " + text;
}

void InspectorWatches::draw(const Text& text, int line) const {
    const L::Rect panel = L::watches();
    const auto& watches = link_.watches();
    const std::vector<pc::Watchpoint> list =
        watches.list ? watches.list() : std::vector<pc::Watchpoint>{};
    int y = panel.y;
    text(panel.x, y,
         list.empty() ? "watchpoints: W on a register or pixel"
                      : "watchpoints (a click removes one)",
         kText);
    // The last hit, in two lines the panel's width holds: what, old -> new;
    // then when, and by which watchpoint.
    std::string said = link_.hit_line();
    if (said.rfind("break: ", 0) == 0) said = said.substr(7);
    const size_t when = said.find(", at refresh ");
    const std::string what = said.substr(0, when);
    // For "break: X, at refresh 9" the first line is "X" and the second "at refresh 9". Without
    // the marker the whole text goes on the first line and the second is empty, but both still
    // take their place, so the list starts where click expects it.
    const std::string at = when == std::string::npos ? "" : said.substr(when + 2);
    text(panel.x, y += line, what.substr(0, 46), kAlert);
    text(panel.x, y += line, at.substr(0, 46), kAlert);
    // A panel 160 high with lines of 16 has room for 10 - 3 = 7 entries; later ones are not drawn.
    const int rows = std::max(0, panel.h / line - kListFirstLine);
    for (size_t i = 0; i < list.size() && int(i) < rows; ++i)
        text(panel.x, y += line, "  " + list[i].text(), kDim);
}

}  // namespace host
