/*
 * Resolves a recorded call stack to the routine that did the write and puts it into words. Stack
 * frames expand into source places, innermost first; the first acceptable one becomes the writer
 * and those after it the callers. Stack id 0 stands for no write at all.
 */
#include "host/blame/blame_text.h"

#include <vector>

namespace host {

namespace {
constexpr int kCallersShown = 3;

bool machine_entry(const SourcePlace& p) {
    // An inlined routine is named without its class: its file tells it too.
    return p.routine.starts_with("pc::") || p.routine.starts_with("dos::") ||
           p.place.starts_with("pc/");
}
}  // namespace

Writer writer_of(const pc::BlameStacks& stacks, uint32_t id, Symbols& symbols, bool port) {
    Writer out;
    if (id == 0) return out;
    const pc::BlameStack& stack = stacks.at(id);
    if (stack.depth == 0) {
        out.who = "a writer past the blame's room";
        return out;
    }
    // Every place of every frame, innermost first.
    std::vector<const SourcePlace*> chain;
    // Frames after the first hold return addresses, so they are looked up at their call. The
    // pointers last because the symbol cache keeps its entries in place.
    for (uint32_t i = 0; i < stack.depth; ++i)
        for (const SourcePlace& p : symbols.places(stack.pcs[i], i > 0)) chain.push_back(&p);
    size_t first = 0;
    while (first < chain.size() && !(chain[first]->has_line && chain[first]->program &&
                                     !(port && machine_entry(*chain[first]))))
        ++first;
    if (first == chain.size()) first = 0;  // nothing of ours: the instruction as it is
    out.who = chain[first]->routine + " (" + chain[first]->place + ")";
    for (size_t k = first + 1; k < chain.size(); ++k) {
        // With the writer at place 0, places 1 to 3 are listed and a place 4 becomes the ellipsis.
        if (k == first + 1 + kCallersShown) {
            out.callers += " …";
            break;
        }
        out.callers += " ← " + chain[k]->routine + " (" + chain[k]->place + ")";
    }
    return out;
}

std::string written_text(const pc::BlameStacks& stacks, pc::BlameMark mark, Symbols& symbols,
                         bool port) {
    if (mark.stack == 0) return "not written since the program started";
    const Writer w = writer_of(stacks, mark.stack, symbols, port);
    return "written at refresh " + std::to_string(mark.refresh) + " by " + w.who + w.callers;
}

}  // namespace host
