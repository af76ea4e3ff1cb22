/*
 * Turns the blame part of a machine snapshot into text: the frame, the buffers that have marks,
 * the colour registers, then the ports. Pictures are reduced to pixel counts per writer, while
 * registers and ports are worded one run or entry at a time. A mark holds a stack id and a
 * refresh, so both helpers need the view's stack table and the thread's symbol cache to name a
 * writer.
 */
#include "host/blame/blame_report.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "host/blame/blame_text.h"
#include "pc/blame_view.h"

namespace host {

namespace {

// The pixels of one picture by writer, most first.
std::string counted(const std::vector<pc::BlameMark>& marks, const pc::BlameStacks& stacks,
                    Symbols& symbols) {
    struct Count {
        uint32_t pixels = 0;
        uint32_t last_refresh = 0;
        std::string callers;  // of its first stack
    };
    std::map<std::string, Count> by_writer;
    // Each stack id is resolved once, since many pixels can share one. The pointers stay valid
    // because a std::map does not move its keys on insertion.
    std::map<uint32_t, const std::string*> named;  // stack id -> its writer's key
    for (const pc::BlameMark& m : marks) {
        auto it = named.find(m.stack);
        if (it == named.end()) {
            const Writer w = writer_of(stacks, m.stack, symbols, false);
            const std::string key = w.who.empty() ? "not written since the program started" : w.who;
            auto [entry, fresh] = by_writer.try_emplace(key);
            // Different stacks can lead to the same writer and share a row, which keeps the
            // callers of the stack met first.
            if (fresh) entry->second.callers = w.callers;
            it = named.emplace(m.stack, &entry->first).first;
        }
        Count& c = by_writer[*it->second];
        ++c.pixels;
        c.last_refresh = std::max(c.last_refresh, m.refresh);
    }
    std::vector<std::pair<std::string, Count>> rows(by_writer.begin(), by_writer.end());
    // Writers with equal counts stay in the map's order, sorted by their text.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.second.pixels > b.second.pixels;
    });
    std::string out;
    for (const auto& [who, c] : rows) {
        char count[48];
        std::snprintf(count, sizeof count, "  %6u pixels, the last at refresh %u: ", c.pixels,
                      c.last_refresh);
        out += count + who + c.callers + "\n";
    }
    return out;
}

std::string colours(const pc::BlameView& view, Symbols& symbols) {
    std::string out;
    for (int first = 0; first < 256;) {
        int last = first;
        const pc::BlameMark m = view.colours[size_t(first)];
        // Neighbours join a run only when stack and refresh both match: if 0 to 15 share a mark,
        // the line reads 0-15 and the next run starts at 16. Stopping at 255 keeps last + 1 within
        // the 256 registers.
        while (last < 255 && view.colours[size_t(last + 1)].stack == m.stack &&
               view.colours[size_t(last + 1)].refresh == m.refresh)
            ++last;
        char range[24];
        if (first == last) {
            std::snprintf(range, sizeof range, "  %d ", first);
        } else {
            std::snprintf(range, sizeof range, "  %d-%d ", first, last);
        }
        out += range + written_text(*view.stacks, m, symbols, true) + "\n";
        first = last + 1;
    }
    return out;
}

}  // namespace

std::string blame_report(const pc::MachineSnapshot& state) {
    if (!state.blame) return {};
    const pc::BlameView& view = *state.blame;
    thread_local Symbols symbols;  // read once a thread that dumps (the machine's, the window's)
    std::string out =
        "# Who last wrote what this state shows, pixels counted by writer (--blame)\n";
    out += "frame A000:0000\n" + counted(view.frame, *view.stacks, symbols);
    // Buffers and their marks are paired by index, so the shorter list ends the loop.
    for (size_t i = 0; i < state.heap.size() && i < view.heap.size(); ++i) {
        if (view.heap[i].empty()) continue;
        char segment[16];
        std::snprintf(segment, sizeof segment, " %04X:0000", state.heap[i].segment);
        out += "buffer " + state.heap[i].label() + segment + "\n" +
               counted(view.heap[i], *view.stacks, symbols);
    }
    out += "colour registers\n" + colours(view, symbols);
    out += "ports\n";
    for (const auto& [port, mark] : view.ports) {
        char name[16];
        std::snprintf(name, sizeof name, "  %03Xh ", port);
        out += name + written_text(*view.stacks, mark, symbols, true) + "\n";
    }
    return out;
}

}  // namespace host
