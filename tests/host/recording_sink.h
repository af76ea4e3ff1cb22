// An input sink that writes down what it is given, in order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/host.h"

namespace pc::test {

class RecordingSink final : public InputSink {
public:
    // "s1E" a scan code, "k61/1E" a keystroke (ASCII/scan), "p10,20/1" a pointer, "close".
    std::vector<std::string> events;

    void scancode(uint8_t code) override { add("s%02X", code); }
    void keystroke(uint8_t ascii, uint8_t scan) override { add("k%02X/%02X", ascii, scan); }
    void pointer(int x, int y, uint8_t buttons) override { add("p%d,%d/%d", x, y, buttons); }
    void window_closed() override { add("close"); }

private:
    template <typename... Args>
    void add(const char* format, Args... args) {
        char text[32];
        std::snprintf(text, sizeof text, format, args...);
        events.emplace_back(text);
    }
};

}  // namespace pc::test
