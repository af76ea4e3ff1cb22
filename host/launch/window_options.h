// What the command line asks of the window, as plain values; defaults mean
// "as without options". The window host takes these; nothing here needs SDL
// or the option parser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pc {

enum class Scaling : uint8_t {
    Sharp,    // integer multiple by nearest neighbour, then smoothed to the window (as today)
    Integer,  // the largest integer multiple, letterboxed
    Nearest,  // nearest neighbour straight to the window
};

enum class Presentation : uint8_t {
    Machine,  // each frame when the machine presents it
    Display,  // the latest frame at the display's refresh
};

struct WindowOptions {
    bool fullscreen = false;
    std::optional<int> width, height;  // --window WxH; none: the remembered or default size
    Scaling scaling = Scaling::Sharp;
    std::optional<bool> vsync;               // none: the host's default
    std::optional<Presentation> present;     // none: the host's default
    bool unpaced = false;
    std::string screenshot_folder;  // empty: the current folder
};

}  // namespace pc
