// SDL's joysticks as the game port's sticks: the mapping of positions and
// buttons, which device is which stick, and the whole way from a device
// plugged in (one of SDL's virtual joysticks, no hardware, no display) to
// what the machine is told.
#include "host/sdl2/joysticks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

TEST(Joysticks, AxesAndButtonsMapToThePorts) {
    const struct {
        int16_t sdl;
        uint8_t port;
    } axes[] = {{-32768, 0}, {-1, 127}, {0, 128}, {255, 128}, {256, 129}, {32767, 255}};
    for (const auto& a : axes) EXPECT_EQ(axis_position(a.sdl), a.port) << a.sdl;
    EXPECT_EQ(controller_button(SDL_CONTROLLER_BUTTON_A), 0);
    EXPECT_EQ(controller_button(SDL_CONTROLLER_BUTTON_X), 0);
    EXPECT_EQ(controller_button(SDL_CONTROLLER_BUTTON_B), 1);
    EXPECT_EQ(controller_button(SDL_CONTROLLER_BUTTON_Y), 1);
    EXPECT_EQ(controller_button(SDL_CONTROLLER_BUTTON_START), -1);
}

TEST(Joysticks, DevicesTakeTheFirstFreeStick) {
    JoystickSlots slots;
    EXPECT_EQ(slots.add(7), 0);
    EXPECT_EQ(slots.add(7), 0) << "a device seen twice keeps its stick";
    EXPECT_EQ(slots.add(9), 1);
    EXPECT_EQ(slots.add(11), -1) << "the port has two sticks";
    EXPECT_EQ(slots.remove(7), 0);
    EXPECT_EQ(slots.stick_of(7), -1);
    EXPECT_EQ(slots.add(11), 0) << "the freed stick is taken again";
    EXPECT_EQ(slots.remove(12), -1);
    EXPECT_EQ(slots.stick_of(-1), -1);
}

// What the machine is told, one line a call.
class Told final : public pc::InputSink {
public:
    void scancode(uint8_t) override {}
    void keystroke(uint8_t, uint8_t) override {}
    void pointer(int, int, uint8_t) override {}
    void window_closed() override {}
    void joystick_plugged(int stick, bool plugged) override {
        lines.push_back("stick " + std::to_string(stick) + (plugged ? " in" : " out"));
    }
    void joystick_moved(int stick, uint8_t x, uint8_t y) override {
        lines.push_back("stick " + std::to_string(stick) + " at " + std::to_string(x) + "," +
                        std::to_string(y));
    }
    void joystick_button(int button, bool down) override {
        lines.push_back("button " + std::to_string(button) + (down ? " down" : " up"));
    }
    std::vector<std::string> lines;
};

TEST(Joysticks, AVirtualJoystickIsPluggedMovedPressedAndPulledOut) {
    Joysticks joysticks;
    joysticks.start();
    Told told;
    const auto deliver = [&] {
        SDL_JoystickUpdate();
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) joysticks.handle(event, told);
    };
    deliver();  // devices already there, if any
    told.lines.clear();
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
    if (index < 0) GTEST_SKIP() << "no virtual joysticks here: " << SDL_GetError();
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    deliver();
    ASSERT_EQ(told.lines, (std::vector<std::string>{"stick 0 in", "stick 0 at 128,128"}));
    SDL_Joystick* device = SDL_JoystickFromInstanceID(id);
    ASSERT_NE(device, nullptr) << "opened when plugged in";
    told.lines.clear();
    SDL_JoystickSetVirtualAxis(device, 0, 32767);
    deliver();
    SDL_JoystickSetVirtualAxis(device, 1, -32768);
    deliver();
    SDL_JoystickSetVirtualButton(device, 1, SDL_PRESSED);
    deliver();
    EXPECT_EQ(told.lines, (std::vector<std::string>{"stick 0 at 255,128", "stick 0 at 255,0",
                                                    "button 1 down"}));
    told.lines.clear();
    SDL_JoystickDetachVirtual(index);
    deliver();
    // SDL may let the axes and buttons go first; the stick ends released and out.
    ASSERT_GE(told.lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(told.lines.end() - 3, told.lines.end()),
              (std::vector<std::string>{"button 0 up", "button 1 up", "stick 0 out"}));
}

}  // namespace
}  // namespace host
