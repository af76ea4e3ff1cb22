/*
 * An edit is built from the point hit and the snapshot shown, then applied to a snapshot by
 * show_edit and passed to the machine by send_edit. It holds the resulting value, not the delta,
 * so a second key press adds to the first only if the snapshot passed in already has the first
 * edit.
 */
#include "host/sdl2/machine_window_edits.h"

#include <cstdio>

#include "pc/host.h"
#include "pc/video_frame.h"

namespace host {

namespace {

using L = MachineWindowLayout;

// The bytes picture `i` shows and the segment they are in.
const std::vector<uint8_t>* picture_bytes(int i, const pc::MachineSnapshot& s, uint16_t& segment) {
    if (i == 0) {
        segment = pc::kVideoSegment;
        return &s.screen;
    }
    int n = 0;
    for (const pc::HeapBlockView& b : s.heap) {
        // The order of the tests matters: a block without pixels must not advance n, or the
        // numbers would drift from the pictures drawn.
        if (b.pixels.empty() || ++n != i) continue;
        segment = b.segment;
        return &b.pixels;
    }
    return nullptr;
}

}  // namespace

std::string InspectorEdit::text() const {
    char said[48];
    if (colour)
        std::snprintf(said, sizeof said, "colour %u = %u %u %u", index, c.r, c.g, c.b);
    else
        std::snprintf(said, sizeof said, "poke %04X:%04X = %u", segment, offset, value);
    return said;
}

bool inspector_edit(InspectorEdit::What what, int delta, const L::Hit& hit,
                    const pc::MachineSnapshot& shown, InspectorEdit& out) {
    InspectorEdit e;
    if (what != InspectorEdit::What::Byte) {
        if (hit.kind != L::Hit::Colour) return false;
        e.colour = true;
        e.index = hit.index;
        e.c = shown.dac[hit.index];
        uint8_t& channel = what == InspectorEdit::What::Red     ? e.c.r
                           : what == InspectorEdit::What::Green ? e.c.g
                                                                : e.c.b;
        // Computed as int, so 0 - 1 is seen as -1 and refused; in a uint8_t it would become 255.
        // Likewise 63 + 1 is refused, not clamped.
        const int next = channel + delta;
        if (next < 0 || next > 63) return false;
        channel = uint8_t(next);
    } else {
        if (hit.kind != L::Hit::Pixel) return false;
        const std::vector<uint8_t>* bytes = picture_bytes(hit.picture, shown, e.segment);
        if (bytes == nullptr || hit.offset >= bytes->size()) return false;
        e.offset = hit.offset;
        e.value = uint8_t((*bytes)[hit.offset] + delta);  // wraps, as a byte does
    }
    // Written only on success, so a refused edit leaves the caller's value untouched.
    out = e;
    return true;
}

void show_edit(const InspectorEdit& edit, pc::MachineSnapshot& shown) {
    if (edit.colour) {
        shown.dac[edit.index] = edit.c;
        return;
    }
    // The frame is kept apart from the heap's blocks, so its segment is tested first. An offset
    // beyond the pixels changes nothing.
    if (edit.segment == pc::kVideoSegment) {
        if (edit.offset < shown.screen.size()) shown.screen[edit.offset] = edit.value;
        return;
    }
    for (pc::HeapBlockView& b : shown.heap)
        if (b.segment == edit.segment && edit.offset < b.pixels.size())
            b.pixels[edit.offset] = edit.value;
}

void send_edit(const InspectorEdit& edit, pc::InputSink& machine) {
    if (edit.colour)
        machine.colour(edit.index, edit.c);
    else
        machine.poke(edit.segment, edit.offset, edit.value);
}

}  // namespace host
