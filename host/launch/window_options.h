// What a program's user asks of the window, as plain values; defaults mean
// "as without options". The window host takes these; nothing here needs SDL,
// so the option parser fills them without linking it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

enum class Scaling : uint8_t {
    Sharp,    // crisp, even cells; only the output pixel on each edge blended, by area
    Integer,  // each row the largest whole multiple, the width at 4:3, letterboxed
    Nearest,  // nearest neighbour straight to the window
};

// How frames reach the screen: a GL program on a real GPU; the window's own
// surface, drawn by our scaler, on a software rasteriser or without GL.
enum class Renderer : uint8_t {
    Auto,      // GL when the GL renderer is a GPU, else the software path
    Gl,        // the GL program, whatever renders it
    Software,  // the window's surface, drawn by the project's scaler
};

// What the picture looks like beyond its pixels.
enum class Look : uint8_t {
    Plain,
    Crt,  // scan lines (and with GL a shadow mask) at the window's scale
};

enum class Presentation : uint8_t {
    Machine,  // the machine keeps its own 70.086 Hz; the display shows the newest complete frame
    Display,  // each machine refresh starts at a display vsync: every frame shown once
};

// Where text mode (the program's console before and between its pictures) is seen.
enum class TextScreen : uint8_t {
    Auto,      // the terminal when standard output is one, else the window
    Window,    // the text screen drawn in the window, its keys the window's
    Terminal,  // the terminal the program was started from (standard input and output)
};

// Whether the window shows the text screen: started from a shell the text
// stays in the terminal people typed the command in; from a desktop entry, a
// launcher, nohup or a pipe nobody would ever see it there.
constexpr bool text_screen_in_window(TextScreen asked, bool stdout_is_terminal) {
    return asked == TextScreen::Window || (asked == TextScreen::Auto && !stdout_is_terminal);
}

// "window", "terminal", anything else auto.
inline TextScreen text_screen_named(const std::string& name) {
    return name == "window"     ? TextScreen::Window
           : name == "terminal" ? TextScreen::Terminal
                                : TextScreen::Auto;
}

struct WindowOptions {
    bool fullscreen = false;
    std::optional<int> width, height;  // --window WxH; none: the remembered or default size
    std::optional<int> x, y;           // where to place it; none: centred
    Scaling scaling = Scaling::Sharp;
    Renderer renderer = Renderer::Auto;
    Look look = Look::Plain;
    bool verbose = false;                 // say on standard error how frames reach the screen
    std::optional<bool> vsync;            // none: the host's default (on)
    std::optional<Presentation> present;  // none: the host's default (machine)
    bool unpaced = false;           // the machine unpaced: the window follows the newest frame
    std::string screenshot_folder;  // empty: the current folder
    bool remember = true;           // keep the window's size, place and full screen between runs
    std::optional<uint64_t> goto_refresh;   // --goto: run ahead to it, then paused as --paused
    bool paused = false;                    // start with the machine paused and the inspector open
    std::optional<TextScreen> text_screen;  // none: the settings file's, else auto
};

// Where the window was as it closed: its size and place out of full screen.
struct WindowPlacement {
    int width = 0, height = 0, x = 0, y = 0;
    bool fullscreen = false;
};

}  // namespace host

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace pc {
using Look [[deprecated("now host::Look")]] = host::Look;
using Presentation [[deprecated("now host::Presentation")]] = host::Presentation;
using Renderer [[deprecated("now host::Renderer")]] = host::Renderer;
using Scaling [[deprecated("now host::Scaling")]] = host::Scaling;
using WindowOptions [[deprecated("now host::WindowOptions")]] = host::WindowOptions;
using WindowPlacement [[deprecated("now host::WindowPlacement")]] = host::WindowPlacement;
}  // namespace pc
