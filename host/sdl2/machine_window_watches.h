// The inspector's watchpoints: W sets one on the colour register (in the grid
// or a row of the palette's history) or pixel under the pointer, the list shows them, and a click
// on one removes it. The list is the run's (MachineWindowLink::Watches), read and replaced from the
// window's thread; the machine takes a new list at its next frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/sdl2/machine_window_layout.h"
#include "host/sdl2/machine_window_link.h"

namespace host {

// The watchpoint W sets on what `hit` points at in `shown`; false for nothing.
bool watchpoint_at(const MachineWindowLayout::Hit& hit, const pc::MachineSnapshot& shown,
                   pc::Watchpoint& out);

class InspectorWatches {
public:
    explicit InspectorWatches(MachineWindowLink& link) : link_(link) {}

    // W: a watchpoint on what `hit` points at; what to say of it.
    std::string set_at(const MachineWindowLayout::Hit& hit, const pc::MachineSnapshot& shown);
    // A click at (x, y): removes the listed watchpoint there; what to say, or nothing.
    std::string click(int x, int y, int line);

    // The lines to draw from the top of the panel: a title, the last hit in
    // two lines, then the list.
    using Text = std::function<void(int x, int y, const std::string& line, uint32_t colour)>;
    void draw(const Text& text, int line) const;

private:
    MachineWindowLink& link_;
};

}  // namespace host
