// The options every program on the emulated PC takes, gathered once at
// start-up into one plain value: the command line first, then the PC_*
// environment, then the window's settings file, all held to the same limits.
// Below this nothing reads argv or the environment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/capture/capture_stack.h"
#include "host/capture/frame_list.h"
#include "host/capture/trace_writer.h"
#include "host/capture/recorder.h"
#include "host/launch/key_script.h"
#include "host/launch/window_options.h"
#include "pc/watchpoint.h"

namespace host {

// What a program says about itself, for --help, --version and its window.
// An option of the program's own, beside the launcher's (`--picture FILE`):
// its value, when given, is put in `into` before the program runs.
struct ProgramOption {
    std::string flag;   // "--picture"
    std::string value;  // what --help calls its value, "FILE"
    std::string help;   // one line for --help
    std::string* into = nullptr;
};

struct ProgramInfo {
    std::string name;         // the command, e.g. "wave_demo" (run_program: as started)
    std::string title;        // the window's title
    std::string description;  // one line for --help
    std::vector<ProgramOption> options{};  // the program's own
};

// Where the program is shown.
enum class HostKind : uint8_t {
    Auto,      // the window; the terminal when there is no display but a terminal
    Window,    // only the window (--video window, PC_VIDEO=window)
    Terminal,  // mode 13h drawn in the terminal (--video terminal, PC_VIDEO=terminal)
    Headless,  // no display: the virtual clock as fast as it goes (--headless)
};

// How a run is driven and when it ends, on every host.
struct RunOptions {
    KeyScript keys;
    std::optional<uint64_t> frames;      // stop after this many refreshes of machine time
    std::optional<uint64_t> seconds_ns;  // stop at this machine time
    bool unpaced = false;
    bool audio = true;         // the machine's sound played in the window and the terminal
    bool audio_asked = false;  // --audio given (else the settings file's)
    bool check = false;        // the first expectation of the key script not met ends the run
    bool blame = false;        // every write attributed to the code that made it (pc/write_blame.h)
};

struct ProgramOptions {
    HostKind host = HostKind::Auto;
    WindowOptions window;
    RunOptions run;
    // What the terminal's picture is drawn with where the terminal's own
    // answer is not wanted: "blocks", "sixels", "kitty", "iterm2"; "direct",
    // "256", "16". Empty: as the terminal says.
    std::string terminal_pixels, terminal_colours;
    std::string record;                 // .gif, .mp4 or .mkv file; empty: no recording
    std::string record_format = "gif";  // what F10 records: gif, mp4 or mkv
    bool record_format_asked = false;   // given on the command line (else the settings file's)
    VideoSize record_size;              // an MP4's picture
    std::string save_keys;              // key script of what the person did; empty: none
    uint64_t save_checks_every = 0;     // refreshes between its `expect frame` lines; 0: none
    FrameList shots;                    // frames saved as PNGs into shots_folder
    std::string shots_folder;
    std::string trace;  // trace file; empty: no trace
    uint8_t trace_kinds = kTraceAll;
    std::optional<FrameList> dump_frames;  // --dump-state: at these frames ...
    std::string dump_folder;               // ... into this folder
    std::vector<pc::Watchpoint> breaks;    // --break: the run stops where one is written

    // The window-only options given on the command line ("--fullscreen", ...):
    // refused where no window is shown.
    std::vector<std::string> window_only;
    // The window's settings file; empty when there is none to use.
    std::string settings_path;
    // Lines to say before the run: a value of the environment ignored; and,
    // where the window shows it, what became of its settings file.
    std::vector<std::string> notes;
    std::vector<std::string> settings_notes;

    // Every file the run writes, with the option that names it.
    std::vector<std::pair<std::string, std::string>> outputs() const;
};

// The environment the options read, taken once at the edge.
struct Environment {
    std::optional<std::string> pc_video, pc_unpaced, pc_present, pc_vsync;
    std::optional<std::string> pc_terminal_pixels, pc_terminal_colours;
    std::optional<std::string> xdg_config_home, home;
    static Environment of_process();
};

// The result of reading a command line: options to run with, or a status to
// exit with at once and the text to show first (help and version on standard
// output with status 0; a mistake and the usage line on standard error, 2).
struct ParsedCommandLine {
    std::optional<ProgramOptions> options;
    int exit_status = 0;
    std::string out, err;
};

// What the capture stack is asked for (host/capture/capture_stack.h).
CaptureOptions capture_options(const ProgramOptions& options, const ProgramInfo& info);

// The command line and the environment; the settings file is not read.
ParsedCommandLine parse_command_line(int argc, const char* const* argv, const ProgramInfo& info,
                                     const Environment& env = {});

// Folds the window's settings file into `options` where the command line and
// the environment left a value open, each value held to the command line's
// limits; a value outside them, or a broken file, adds one line to the notes.
void fold_window_settings(ProgramOptions& options);

// The option limits, shared by the command line and the settings file.
inline constexpr int kMaxWindowSide = 16384;
inline constexpr int kMaxWindowPosition = 32767;  // X11 keeps positions in 16 bits
// An MP4's picture: with the frames it looks ahead over, the encoder holds
// about 130 bytes a pixel of it (measured: 0.85 GB at 2880 x 2160, 1.6 GB at
// 4096 x 3072; 8192 x 8192 would take some 8.7 GB).
inline constexpr int kMaxRecordSide = 4096;
inline constexpr int64_t kMaxRecordPixels = int64_t{4096} * 3072;
inline constexpr const char* kMaxRecordArea = "4096x3072";

// The project's version, for --version.
const char* program_version();

}  // namespace host

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace pc {
using Environment [[deprecated("now host::Environment")]] = host::Environment;
using HostKind [[deprecated("now host::HostKind")]] = host::HostKind;
using ParsedCommandLine [[deprecated("now host::ParsedCommandLine")]] = host::ParsedCommandLine;
using ProgramInfo [[deprecated("now host::ProgramInfo")]] = host::ProgramInfo;
using ProgramOptions [[deprecated("now host::ProgramOptions")]] = host::ProgramOptions;
using RunOptions [[deprecated("now host::RunOptions")]] = host::RunOptions;
template <typename... Args>
[[deprecated("now host::capture_options")]] auto capture_options(Args&&... args)
    -> decltype(host::capture_options(std::forward<Args>(args)...)) {
    return host::capture_options(std::forward<Args>(args)...);
}
template <typename... Args>
[[deprecated("now host::fold_window_settings")]] auto fold_window_settings(Args&&... args)
    -> decltype(host::fold_window_settings(std::forward<Args>(args)...)) {
    return host::fold_window_settings(std::forward<Args>(args)...);
}
[[deprecated("now host::kMaxRecordArea")]] inline constexpr auto kMaxRecordArea =
    host::kMaxRecordArea;
[[deprecated("now host::kMaxRecordSide")]] inline constexpr auto kMaxRecordSide =
    host::kMaxRecordSide;
[[deprecated("now host::kMaxWindowPosition")]] inline constexpr auto kMaxWindowPosition =
    host::kMaxWindowPosition;
[[deprecated("now host::kMaxWindowSide")]] inline constexpr auto kMaxWindowSide =
    host::kMaxWindowSide;
template <typename... Args>
[[deprecated("now host::parse_command_line")]] auto parse_command_line(Args&&... args)
    -> decltype(host::parse_command_line(std::forward<Args>(args)...)) {
    return host::parse_command_line(std::forward<Args>(args)...);
}
template <typename... Args>
[[deprecated("now host::program_version")]] auto program_version(Args&&... args)
    -> decltype(host::program_version(std::forward<Args>(args)...)) {
    return host::program_version(std::forward<Args>(args)...);
}
}  // namespace pc
