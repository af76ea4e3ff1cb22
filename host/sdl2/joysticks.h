// SDL's game controllers and joysticks as the game port's two sticks
// (pc/game_port.h), hot-plugged: the first device plugged in is the port's
// first stick, the next the second; a device pulled out leaves its stick
// unplugged, and the next device plugged in takes the first free stick.
//
// A game controller's left stick is its stick's two axes, and A (or X) and
// B (or Y) its two buttons; a joystick SDL knows no mapping for gives its
// first two axes and first two buttons. An axis's -32768..32767 is the
// port's 0..255 (centred 128). Runs on the window's thread; the events go to
// the machine through its input queue. No display is needed to load this,
// and none of it acts until start().
#pragma once

#include <array>
#include <cstdint>

#include <SDL.h>

#include "pc/host.h"

namespace host {

// Which device is which stick, by SDL's instance id; no SDL calls.
class JoystickSlots {
public:
    // The stick (0, 1) a device just plugged in takes; -1 when both are taken.
    int add(SDL_JoystickID id);
    // The stick the device had (now free); -1 when it had none.
    int remove(SDL_JoystickID id);
    int stick_of(SDL_JoystickID id) const;

private:
    std::array<SDL_JoystickID, 2> held_{-1, -1};
};

// An SDL axis value as the port's position.
constexpr uint8_t axis_position(int16_t value) {
    return static_cast<uint8_t>((int32_t{value} + 32768) >> 8);
}

// The stick's button (0 first, 1 second) a controller's button is; -1 for none.
int controller_button(uint8_t sdl_button);

class Joysticks {
public:
    ~Joysticks();
    // Starts SDL's joystick and game controller subsystems (once); devices
    // already there arrive as plugged-in events.
    void start();
    // Passes an SDL event on to `sink` when it is a joystick's; false otherwise.
    bool handle(const SDL_Event& event, pc::InputSink& sink);

private:
    void plug(int device_index, pc::InputSink& sink);
    void unplug(SDL_JoystickID id, pc::InputSink& sink);

    bool started_ = false;
    JoystickSlots slots_;
    std::array<SDL_GameController*, 2> controllers_{};
    std::array<SDL_Joystick*, 2> joysticks_{};  // those without a controller mapping
    std::array<std::array<uint8_t, 2>, 2> position_{{{128, 128}, {128, 128}}};
};

}  // namespace host
