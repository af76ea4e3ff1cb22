// The inspector's edits: on the colour register under the pointer, 1, 2 and
// 3 raise its red, green and blue by one (with Shift they lower it); on a
// pixel of the frame or of a buffer, + and - its byte. An edit is input to
// the machine (pc::InputSink::poke, colour): the machine takes it at its next
// look at its input (while paused, at the next step), the saved keys keep it
// as a statement of the key script (`colour 5 = 63 0 0`, `poke A000:1234 = 7`)
// at that machine time, and a replay makes it there again. The inspector shows
// it at once on the state it shows.
#pragma once

#include <cstdint>
#include <string>

#include "host/sdl2/machine_window_layout.h"
#include "pc/machine_snapshot.h"

namespace pc {
class InputSink;
}  // namespace pc

namespace host {

struct InspectorEdit {
    enum class What : uint8_t { Red, Green, Blue, Byte };
    bool colour = false;
    uint8_t index = 0;  // colour: the register
    pc::DacColor c{};   // colour: its new value
    uint16_t segment = 0, offset = 0;
    uint8_t value = 0;         // byte: its new value
    std::string text() const;  // as the key script writes it
};

// The edit `what` by `delta` makes of what `hit` points at in `shown`; false
// for nothing there (or a channel already at its end).
bool inspector_edit(InspectorEdit::What what, int delta, const MachineWindowLayout::Hit& hit,
                    const pc::MachineSnapshot& shown, InspectorEdit& out);
// `shown` as the edit leaves it.
void show_edit(const InspectorEdit& edit, pc::MachineSnapshot& shown);
// The edit to the machine, as input.
void send_edit(const InspectorEdit& edit, pc::InputSink& machine);

}  // namespace host
