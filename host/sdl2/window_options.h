// What a program's user asks of the window, as plain values; defaults mean
// "as without options". The window host takes these; nothing here needs SDL,
// so the option parser fills them without linking it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pc {

enum class Scaling : uint8_t {
    Sharp,    // integer multiple by nearest neighbour, then smoothed to the window (as today)
    Integer,  // each row the largest whole multiple, the width at 4:3, letterboxed
    Nearest,  // nearest neighbour straight to the window
};

enum class Presentation : uint8_t {
    Machine,  // the machine keeps its own 70.086 Hz; the display shows the newest complete frame
    Display,  // each machine refresh starts at a display vsync: every frame shown once
};

enum class Video : uint8_t {
    Auto,      // the window; the terminal when there is no display but a terminal
    Window,    // only the window
    Terminal,  // mode 13h drawn in the terminal
};

struct WindowOptions {
    Video video = Video::Auto;
    bool fullscreen = false;
    std::optional<int> width, height;  // --window WxH; none: the remembered or default size
    std::optional<int> x, y;           // where to place it; none: centred
    Scaling scaling = Scaling::Sharp;
    std::optional<bool> vsync;            // none: the host's default
    std::optional<Presentation> present;  // none: the host's default
    bool unpaced = false;
    std::string screenshot_folder;  // empty: the current folder
    bool remember = true;           // keep the window's size, place and full screen between runs
};

// Where the window was as it closed: its size and place out of full screen.
struct WindowPlacement {
    int width = 0, height = 0, x = 0, y = 0;
    bool fullscreen = false;
};

}  // namespace pc
