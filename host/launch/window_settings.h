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
//
// Every key is optional. A file that cannot be read as such is reported in one
// line and ignored, as if it were not there.
#pragma once

#include <optional>
#include <string>

namespace pc {

struct WindowSettings {
    std::optional<int> width, height;  // the window's size when not full screen
    std::optional<int> x, y;           // its position
    bool fullscreen = false;
    std::optional<std::string> renderer = std::nullopt;       // "auto", "gl" or "software"
    std::optional<std::string> record_format = std::nullopt;  // "gif", "mp4" or "mkv"

    friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

// "$XDG_CONFIG_HOME/wave-engine/window.ini", or "$HOME/.config/..." when that is
// unset or relative, from the values the environment gave; empty when neither
// is known. `problem`: one line when the settings cannot be kept, or where a
// value was ignored.
std::string window_settings_path(const std::optional<std::string>& xdg_config_home,
                                 const std::optional<std::string>& home, std::string& problem);

// The settings in `path`. A missing file gives the defaults and no message; a
// broken one the defaults and, in `problem`, one line naming the file, the line
// and the fault.
WindowSettings load_window_settings(const std::string& path, std::string& problem);

// Writes `settings` to `path`, creating its folder; false with one line in
// `problem` when it cannot (the old file, if any, is then left whole).
bool save_window_settings(const std::string& path, const WindowSettings& settings,
                          std::string& problem);

}  // namespace pc
