// What happens when the X server fails us: the server goes away, or another
// client destroys our window. Xlib's own handlers print several lines and end
// the process with status 1, which is the demo's "no memory"; ours hand the
// line that says what happened to the launcher, which finishes the run's
// files, restores the terminal and ends with its own status for it.
#pragma once

namespace host {

// Installs the handlers when SDL's video runs on X11 and `lost` is given;
// does nothing otherwise.
// `lost` is called on the thread that met the error and must not return: Xlib
// cannot go on, and no destructor may touch the display.
void install_x11_error_handlers(void (*lost)(const char* line));

}  // namespace host
