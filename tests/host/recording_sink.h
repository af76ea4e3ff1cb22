// An input sink that writes down what it is given, in order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/host.h"

namespace host::test {

class RecordingSink final : public pc::InputSink {
public:
    // "s1E" a scan code, "k61/1E" a keystroke (ASCII/scan), "p10,20/1" a pointer, "close".
    std::vector<std::string> events;

    void scancode(uint8_t code) override {
        char text[8];
        std::snprintf(text, sizeof text, "s%02X", code);
        events.emplace_back(text);
    }
    void keystroke(uint8_t ascii, uint8_t scan) override {
        char text[16];
        std::snprintf(text, sizeof text, "k%02X/%02X", ascii, scan);
        events.emplace_back(text);
    }
    void pointer(int x, int y, uint8_t buttons) override {
        char text[48];
        std::snprintf(text, sizeof text, "p%d,%d/%d", x, y, buttons);
        events.emplace_back(text);
    }
    void window_closed() override { events.emplace_back("close"); }
};

}  // namespace host::test
