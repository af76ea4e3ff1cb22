// MP4 and MKV recording lives in a module of its own (wave-video-recorder.so),
// loaded the first time a video is recorded: FFmpeg's libraries, x264 and the
// many they bring are then in no other run (--version, a plain window, a GIF).
//
// The module is looked for beside the executable (the build tree, and a
// program built with wave_add_program), then where the package installs it
// relative to the executable (../lib/wave-engine/modules/ from bin/), so an
// installed tree works wherever it was put. Only those two places: no search
// path another user could put a file on.
#pragma once

#include <memory>
#include <string>

#include "host/capture/recorder.h"

namespace host {

inline constexpr const char* kVideoModuleName = "wave-video-recorder.so";

// The module's one entry point, by this name (extern "C").
inline constexpr const char* kVideoModuleEntry = "wave_open_video_recorder";
using VideoModuleEntry = Recorder* (*)(const std::string& path, RecordFormat format, VideoSize size,
                                       std::string& why);

// An MP4 or MKV recorder from the module (loaded once, kept to the end); null
// with the reason: the recorder's own, or that the module cannot be loaded
// (where it was looked for, and the loader's words).
std::unique_ptr<Recorder> open_video_recorder(const std::string& path, RecordFormat format,
                                              VideoSize size, std::string& why);

}  // namespace host
