// The options every program on the emulated PC takes, parsed once at start-up
// into plain values. Defaults mean "as without options".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/capture/capture_stack.h"
#include "host/capture/frame_list.h"
#include "host/capture/trace_writer.h"
#include "host/capture/video_recorder.h"
#include "host/launch/key_script.h"
#include "host/sdl2/window_options.h"

namespace pc {

// What a program says about itself, for --help, --version and its window.
struct ProgramInfo {
    std::string name;         // the command, e.g. "wave_demo"; names its data folder too
    std::string title;        // the window's title
    std::string description;  // one line for --help
};

struct HeadlessOptions {
    bool enabled = false;
    KeyScript keys;
    std::optional<uint64_t> frames;      // stop after this many presented frames
    std::optional<uint64_t> seconds_ns;  // stop at this machine time
};

struct ProgramOptions {
    WindowOptions window;
    HeadlessOptions headless;
    std::string record;                 // .gif, .mp4 or .mkv file; empty: no recording
    std::string record_format = "gif";  // what F10 records: gif, mp4 or mkv
    VideoSize record_size;              // an MP4's picture
    std::string save_keys;              // key script of what the person did; empty: none
    ShotList shots;                     // frames saved as PNGs into shots_folder
    std::string shots_folder;
    std::string trace;                     // trace file; empty: no trace
    std::optional<FrameList> dump_frames;  // --dump-state: at these frames ...
    std::string dump_folder;               // ... into this folder
    uint8_t trace_kinds = kTraceAll;
};

// The result of reading a command line: options to run with, or a status to
// exit with at once and the text to show first (help and version on standard
// output with status 0; a mistake and the usage line on standard error, 2).
struct ParsedCommandLine {
    std::optional<ProgramOptions> options;
    int exit_status = 0;
    std::string out, err;
};

ParsedCommandLine parse_command_line(int argc, const char* const* argv, const ProgramInfo& info);

// What the options ask to be written about the run, for CaptureStack.
CaptureOptions capture_options(const ProgramOptions& options, const ProgramInfo& info);

// The project's version, for --version.
const char* program_version();

}  // namespace pc
