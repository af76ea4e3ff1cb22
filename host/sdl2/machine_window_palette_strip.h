// The inspector's palette strip: the registers at each refresh of the last
// minutes (pc/palette_history.h), x the refresh, y the register (0 at the top),
// the newest at the right; when more refreshes are held than the strip is
// wide, each column shows the last of the refreshes it stands for.
#pragma once

#include <cstdint>
#include <string>

#include "host/sdl2/machine_window_layout.h"
#include "pc/machine_snapshot.h"

struct SDL_Surface;

namespace host {

// Which refresh of `span` (of `held` refreshes) column `column` of a strip
// `width` wide shows; -1 for a column left of the oldest.
int64_t strip_refresh_at(int column, int width, uint64_t first, size_t held);

void draw_palette_strip(SDL_Surface* surface, const pc::MachineSnapshot& shown);
// The hover text of a point of the strip: its refresh, register and colour.
std::string palette_strip_hover(const MachineWindowLayout::Hit& hit,
                                const pc::MachineSnapshot& shown);

}  // namespace host
