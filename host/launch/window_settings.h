// What the window remembers between runs, in a small file in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config):
//
//   # wave-engine window
//   [window]
//   width = 1280
//   height = 800
//   x = 100
//   y = 60
//   fullscreen = false
//   renderer = software      (auto, gl or software: how the window draws)
//   record_format = mp4      (gif, mp4 or mkv: what F10 records)
//   text_screen = window     (auto, window or terminal: where text mode is seen)
//   audio = off              (on or off: whether the sound is played)
//
// Every key is optional. A line that cannot be taken (an unknown key, a bad
// value) is reported and ignored, the rest of the file read. Saving changes
// only what changed: every other line (comments, other sections, unknown keys,
// bad lines) is kept as it was, and a file with nothing to change is not
// written. Only a regular file is ever read or written there.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace host {

struct WindowSettings {
    std::optional<int> width, height;  // the window's size when not full screen
    std::optional<int> x, y;           // its position
    bool fullscreen = false;
    std::optional<std::string> renderer = std::nullopt;       // "auto", "gl" or "software"
    std::optional<std::string> record_format = std::nullopt;  // "gif", "mp4" or "mkv"
    std::optional<std::string> text_screen = std::nullopt;    // "auto", "window" or "terminal"
    std::optional<std::string> audio = std::nullopt;          // "on" or "off"

    friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

// "$XDG_CONFIG_HOME/wave-engine/window.ini", or "$HOME/.config/..." when that is
// unset or relative, from the values the environment gave; empty when neither
// is known. `problem`: one line when the settings cannot be kept, or where a
// value was ignored.
std::string window_settings_path(const std::optional<std::string>& xdg_config_home,
                                 const std::optional<std::string>& home, std::string& problem);

// What load_window_settings found at the path.
enum class SettingsFile : uint8_t {
    Absent,   // nothing there: the defaults
    Read,     // a regular file, read (its bad lines, if any, said)
    Unusable  // not a regular file, or not readable: never to be written
};

// The settings in `path`. A missing file gives the defaults and no message;
// lines that cannot be taken are skipped and, in `problem`, one line names the
// file, the first such line and its fault. A path that is no regular file, or
// cannot be read, gives the defaults and one line.
WindowSettings load_window_settings(const std::string& path, std::string& problem,
                                    SettingsFile* state = nullptr);

// How long a save may take before it is given up.
inline constexpr std::chrono::milliseconds kSavePatience{1000};

// Writes `settings` into `path` as merged_settings_text() says, creating the
// settings' folder (and the configuration folder above it) private, never the
// home folder; false with one line in `problem` when it cannot (the old file,
// if any, is then left whole): a path that is no regular file, a file that
// cannot be read, a write that did not go through within `patience`.
bool save_window_settings(const std::string& path, const WindowSettings& settings,
                          std::string& problem, std::chrono::milliseconds patience = kSavePatience);

}  // namespace host
