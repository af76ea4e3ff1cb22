// The engine's own loader, run on a headless emulated PC: what `pcx()` leaves
// in the screen buffer and the colour registers for a file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pcxtool {

struct EngineLoad {
    int16_t result = 0;                    // pcx(): 1 loaded, 0 no memory, 2 not found
    std::array<uint8_t, 64000> pixels{};   // the screen buffer, from offset 0
    std::array<uint8_t, 768> registers{};  // 6-bit red, green, blue of each colour register
    std::string output;                    // what the loader printed
};

EngineLoad load_with_engine(const std::string& path);

}  // namespace pcxtool
