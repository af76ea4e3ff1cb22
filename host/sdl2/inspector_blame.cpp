/*
 * Finds the blame mark behind a hovered pixel or colour and turns it into a suffix that starts
 * with a comma. Without WAVE_HAVE_BLAME, or when the snapshot carries no blame, the suffix is
 * empty.
 */
#include "host/sdl2/inspector_blame.h"

#ifdef WAVE_HAVE_BLAME
#include <vector>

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

const std::vector<pc::BlameMark>* marks_of(const pc::MachineSnapshot& s, int picture) {
    if (picture == 0) return &s.blame->frame;
    // Only blocks with pixels are counted. If blocks 0 and 2 have them, picture 2 gives
    // blame->heap[2], because the blame list is indexed by block and not by picture.
    int n = 0;
    for (size_t i = 0; i < s.heap.size() && i < s.blame->heap.size(); ++i)
        if (!s.heap[i].pixels.empty() && ++n == picture) return &s.blame->heap[i];
    return nullptr;
}
}  // namespace

std::string pixel_blame(const pc::MachineSnapshot& s, int picture, uint32_t offset) {
    if (!s.blame) return {};
    const std::vector<pc::BlameMark>* marks = marks_of(s, picture);
    // Neither an unknown picture nor an offset past its marks is looked up.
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

}  // namespace host
