// The inspector's scale of the run's refreshes, from the first to the live
// one: where it is drawn, which refresh a point of it stands for. Pure: the
// window draws and reads clicks by it, the tests check it without a display.
#pragma once

#include <algorithm>
#include <cstdint>

#include "host/sdl2/machine_window_layout.h"

namespace host {

struct RefreshScale {
    // Under the status lines, the width of the colour grid.
    static constexpr MachineWindowLayout::Rect bar() {
        const MachineWindowLayout::Rect s = MachineWindowLayout::status();
        return {s.x, s.y + s.h - 40, s.w, 14};
    }
    // The refresh at x for a run whose live refresh is `live` (the ends at the bar's ends).
    static uint64_t refresh_at(int x, uint64_t live) {
        const MachineWindowLayout::Rect b = bar();
        const int along = std::clamp(x - b.x, 0, b.w - 1);
        return live * uint64_t(along) / uint64_t(b.w - 1);
    }
    // Where `refresh` is drawn.
    static int x_of(uint64_t refresh, uint64_t live) {
        const MachineWindowLayout::Rect b = bar();
        if (live == 0) return b.x + b.w - 1;
        return b.x + int(std::min(refresh, live) * uint64_t(b.w - 1) / live);
    }
};

}  // namespace host
