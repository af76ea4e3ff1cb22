/*
 * Copies the machine's state piece by piece into one value, through the machine's accessors and
 * far reads of its memory. The video mode read near the start decides whether the text screen is
 * also drawn as a picture and reduced. Heap blocks are walked slot by slot, and helpers supply the
 * sound and blame views at the end.
 */
#include "pc/machine_snapshot.h"

#include <cstdio>
#include <memory>

#include "pc/blame_view.h"
#include "pc/trace_ring.h"
#include "pc/input_status.h"
#include "pc/machine.h"
#include "pc/text_reduction.h"
#include "pc/text_rows.h"

namespace pc {

std::string HeapBlockView::label() const {
    if (!name.empty()) return name;
    // The word and space, four hex digits and the terminator take 11 of the 16 bytes: segment
    // 0x3000 gives "block 3000".
    char text[16];
    std::snprintf(text, sizeof text, "block %04X", segment);
    return text;
}

MachineSnapshot take_snapshot(Machine& machine, const TraceRing* ring, uint64_t frames_presented,
                              const std::array<DacColor, 256>* previous_dac) {
    MachineSnapshot s;
    s.time_ns = machine.clock().now_ns();
    s.refresh = s.time_ns / RetraceTiming::kFrameNs;
    s.frames_presented = frames_presented;
    s.mode = machine.mode();
    s.dac = machine.dac().entries();
    s.pixel_mask = machine.dac().mask();
    // With no previous registers every bit stays clear.
    if (previous_dac != nullptr) {
        for (size_t i = 0; i < 256; ++i) {
            const DacColor a = s.dac[i], b = (*previous_dac)[i];
            s.changed[i] = a.r != b.r || a.g != b.g || a.b != b.b;
        }
    }
    s.screen.resize(kScreenBytes);
    far_read(s.screen.data(), far_ptr<const uint8_t>(0xA000, 0), kScreenBytes);
    s.text_cells.resize(size_t{kTextColumns} * kTextRows * 2);
    far_read(s.text_cells.data(), far_ptr<const uint8_t>(VideoText::kTextSegment, 0),
             s.text_cells.size());
    if (s.mode == VideoMode::Text) {
        // 720 × 400 is 288,000 pixels, so the picture is kept off the stack.
        auto picture = std::make_unique<TextScreenPixels>();
        machine.render_text_screen(*picture);
        s.text_pixels.assign(picture->begin(), picture->end());
        s.text_reduced.resize(kScreenBytes);
        reduce_text_screen(s.text_pixels.data(), s.text_reduced.data());
    }
    for (int slot = 0; slot < FarHeap::kMaxBlocks; ++slot) {
        const FarHeap::BlockInfo b = machine.heap().block(slot);
        // A std::string must not be built from null; an empty name makes label() use the segment.
        HeapBlockView view{b.segment, b.bytes, b.name ? b.name : "", {}};
        if (b.bytes >= kScreenBytes) {
            view.pixels.resize(kScreenBytes);
            far_read(view.pixels.data(), far_ptr<const uint8_t>(b.segment, 0), kScreenBytes);
        }
        // Free and small blocks go in too, without pixels, so an index here equals the heap's slot
        // number.
        s.heap.push_back(std::move(view));
    }
    if (ring != nullptr) s.trace = ring->lines();
    s.keyboard_port = machine.keyboard().peek_p60();
    s.keys_buffered = machine.key_buffer().size();
    s.mouse_x = machine.mouse().x();
    s.mouse_y = machine.mouse().y();
    s.sound = take_sound_state(machine);
    // Takes the snapshot as filled so far, so it stays last.
    s.blame = take_blame_view(machine, s);
    return s;
}

}  // namespace pc
