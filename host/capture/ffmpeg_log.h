// FFmpeg's own messages, x264's among them, go through ours: none reaches
// standard error by itself (a run's output stays one line a note). What the
// libraries log as errors is kept, so that a recording that fails says, in its
// one line, what they said.
#pragma once

#include <string>

namespace host {

// Routes the libraries' log here; any number of calls, from any thread.
void route_ffmpeg_log();
// The error lines logged since the last call, as "libx264: ..." joined by
// "; " (a few hundred characters at most), and forgets them.
std::string take_ffmpeg_errors();

}  // namespace host
