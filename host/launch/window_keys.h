// What the launcher does for the window's own keys and for its place: F10's
// recordings, the inspector's state folders (D), the size and place kept for
// the next run. No SDL: the window stage calls these back.
#pragma once

#include <optional>
#include <string>

#include "host/capture/recording_host.h"
#include "host/launch/program_options.h"
#include "host/launch/window_options.h"
#include "pc/machine_snapshot.h"

namespace host {

// F10 in the window, on the machine's thread: starts a recording in the first
// free recording-NNNN.FORMAT of `folder`, or ends the one that runs, and says
// which; returns whether one runs now. `title_line` (when given) is what the
// window's title confirms: the file saved, or that it failed.
bool toggle_recording(RecordingHost& recorded, const std::string& folder, const std::string& format,
                      std::string* title_line = nullptr);

// The state the inspector shows, in the first free state-NNNN of `folder`
// (the current one when empty): the folder written, or an empty string with
// the reason.
std::string write_state_folder(const pc::MachineSnapshot& state, const std::string& folder,
                               std::string& why);

// The window's size, place and full screen, into the settings file (when the
// options name one), beside the user's own choices there.
void save_placement(const ProgramOptions& options, const WindowPlacement& placement);

}  // namespace host
