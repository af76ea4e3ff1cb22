/*
 * Maps SDL devices to two stick slots and forwards their changes to an InputSink. handle() routes
 * events: plugging claims a slot and opens the device, later events find their stick by instance
 * id, and unplugging frees the slot. An open device has a handle in either controllers_ or
 * joysticks_, and that choice decides which family of SDL events is heard for it.
 */
#include "host/sdl2/joysticks.h"

namespace host {

int JoystickSlots::add(SDL_JoystickID id) {
    // Adding a device twice returns the stick it already has, so it cannot fill both slots.
    if (stick_of(id) >= 0) return stick_of(id);
    for (int stick = 0; stick < 2; ++stick) {
        // An id of -1 marks a free slot. The lowest free one is taken, so after stick 0 is removed
        // the next device becomes stick 0 even while stick 1 is held.
        if (held_[size_t(stick)] != -1) continue;
        held_[size_t(stick)] = id;
        return stick;
    }
    return -1;
}

int JoystickSlots::remove(SDL_JoystickID id) {
    const int stick = stick_of(id);
    if (stick >= 0) held_[size_t(stick)] = -1;
    return stick;
}

int JoystickSlots::stick_of(SDL_JoystickID id) const {
    // The id -1 is refused, since it would otherwise match a free slot.
    for (int stick = 0; stick < 2; ++stick)
        if (id != -1 && held_[size_t(stick)] == id) return stick;
    return -1;
}

int controller_button(uint8_t sdl_button) {
    switch (sdl_button) {
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_X: return 0;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_Y: return 1;
        default: return -1;
    }
}

// Devices are closed before the subsystems that own them are shut down.
Joysticks::~Joysticks() {
    for (SDL_GameController* c : controllers_)
        if (c != nullptr) SDL_GameControllerClose(c);
    for (SDL_Joystick* j : joysticks_)
        if (j != nullptr) SDL_JoystickClose(j);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
}

void Joysticks::start() {
    // A failed start leaves started_ false, so a later call tries again.
    if (started_) return;
    // Without them (no permission to the devices, say) there are no sticks.
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) == 0;
}

void Joysticks::plug(int device_index, pc::InputSink& sink) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    // SDL_JOYDEVICEADDED gives a device index, valid only for now; the instance id is what later
    // events carry.
    if (slots_.stick_of(id) >= 0) return;  // a controller comes as a joystick too
    const int stick = slots_.add(id);
    if (stick < 0) return;
    if (SDL_IsGameController(device_index)) {
        controllers_[size_t(stick)] = SDL_GameControllerOpen(device_index);
    } else {
        joysticks_[size_t(stick)] = SDL_JoystickOpen(device_index);
    }
    // If the device could not be opened its slot is given back, and the sink hears nothing of it.
    if (controllers_[size_t(stick)] == nullptr && joysticks_[size_t(stick)] == nullptr) {
        slots_.remove(id);
        return;
    }
    // The stored position and the one sent to the sink must agree, because later moves are
    // reported only when they differ from the stored one.
    position_[size_t(stick)] = {128, 128};
    sink.joystick_plugged(stick, true);
    sink.joystick_moved(stick, 128, 128);
}

void Joysticks::unplug(SDL_JoystickID id, pc::InputSink& sink) {
    const int stick = slots_.remove(id);
    if (stick < 0) return;
    if (controllers_[size_t(stick)] != nullptr)
        SDL_GameControllerClose(controllers_[size_t(stick)]);
    if (joysticks_[size_t(stick)] != nullptr) SDL_JoystickClose(joysticks_[size_t(stick)]);
    controllers_[size_t(stick)] = nullptr;
    joysticks_[size_t(stick)] = nullptr;
    // Both buttons are released before the unplugging is reported, so none stays held down. Stick
    // 1 owns buttons 2 and 3.
    sink.joystick_button(2 * stick, false);
    sink.joystick_button(2 * stick + 1, false);
    sink.joystick_plugged(stick, false);
}

bool Joysticks::handle(const SDL_Event& event, pc::InputSink& sink) {
    if (!started_) return false;
    const auto move = [&](int stick, int axis, int16_t value) {
        // Axes above 1, such as a controller's right stick and triggers, are ignored.
        if (stick < 0 || axis > 1) return;
        uint8_t& now = position_[size_t(stick)][size_t(axis)];
        // Values 0 to 255 all become 128, so jitter there sends nothing; 256 becomes 129 and is
        // sent.
        if (now == axis_position(value)) return;  // a move within one step of the port's
        now = axis_position(value);
        sink.joystick_moved(stick, position_[size_t(stick)][0], position_[size_t(stick)][1]);
    };
    switch (event.type) {
        // For an added device `which` is a device index, for a removed one an instance id.
        case SDL_JOYDEVICEADDED: plug(event.jdevice.which, sink); return true;
        case SDL_JOYDEVICEREMOVED: unplug(event.jdevice.which, sink); return true;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED: return true;  // seen as the joystick's own
        case SDL_CONTROLLERAXISMOTION: {
            const int stick = slots_.stick_of(event.caxis.which);
            // SDL can report one controller through both event families. Requiring a controller
            // handle here, and a joystick handle in the joystick cases, delivers each change once.
            if (stick >= 0 && controllers_[size_t(stick)] != nullptr)
                move(stick, event.caxis.axis, event.caxis.value);
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int stick = slots_.stick_of(event.cbutton.which);
            const int button = controller_button(event.cbutton.button);
            // The second stick's B gives 2 * 1 + 1 = 3.
            if (stick >= 0 && button >= 0 && controllers_[size_t(stick)] != nullptr)
                sink.joystick_button(2 * stick + button, event.cbutton.state == SDL_PRESSED);
            return true;
        }
        case SDL_JOYAXISMOTION: {
            const int stick = slots_.stick_of(event.jaxis.which);
            if (stick >= 0 && joysticks_[size_t(stick)] != nullptr)
                move(stick, event.jaxis.axis, event.jaxis.value);
            return true;
        }
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP: {
            const int stick = slots_.stick_of(event.jbutton.which);
            if (stick >= 0 && joysticks_[size_t(stick)] != nullptr && event.jbutton.button < 2)
                sink.joystick_button(2 * stick + event.jbutton.button,
                                     event.jbutton.state == SDL_PRESSED);
            return true;
        }
        default: return false;
    }
}

}  // namespace host
