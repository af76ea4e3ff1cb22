// What happens when the X server fails us: the server goes away, or another
// client destroys our window. Xlib's own handlers print several lines and end
// the process with status 1, which is the demo's "no memory"; ours restore the
// terminal, say in one line what happened and end with kExitDisplayLost.
#pragma once

namespace pc {

inline constexpr int kExitDisplayLost = 4;

// Installs the handlers when SDL's video runs on X11; does nothing otherwise.
void install_x11_error_handlers();

}  // namespace pc
