// The FM synthesiser itself: the emulator from libadplug, at 48 kHz, mono.
// Apart from the card so that only one file sees the library's header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace pc {

class FmSynth {
public:
    FmSynth();
    ~FmSynth();
    FmSynth(const FmSynth&) = delete;
    FmSynth& operator=(const FmSynth&) = delete;

    void write(uint8_t reg, uint8_t value);
    // The next `count` samples, appended.
    void generate(size_t count, std::vector<int32_t>& out);

private:
    struct Chip;
    std::unique_ptr<Chip> chip_;
};

}  // namespace pc
