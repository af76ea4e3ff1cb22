// The PC speaker: the cone follows timer channel 2's output (pit.h), let
// through by bit 1 of port 61h; bit 0 of the port is the channel's gate. A
// program plays a tone by programming the channel (mode 3, a divisor) and
// setting both bits; one that plays sampled sound sets the channel's output
// high and toggles bit 1 itself.
//
// Every change of the cone is found at the timer's input cycle it happens on
// and drawn as a band-limited step (band_limited_steps.h), so that a square
// wave of any divisor sounds as it should and folds back no tones. The cone
// cannot hold a level: a one-pole high-pass at 20 Hz lets a held level fade to
// silence, as the speaker's own does.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/band_limited_steps.h"
#include "pc/pit.h"

namespace pc {

class Speaker {
public:
    // The step of the cone, in 16-bit sample units.
    static constexpr int32_t kAmplitude = 8'000;

    // Silent from input cycle `start` (the machine's power-on).
    explicit Speaker(uint64_t start = 0) : steps_(sample_of_cycle(start)), cursor_(start) {}

    // Follows the timer's channel 2 up to machine time `now_ns` and appends the
    // samples finished by then (at `sample_hz`, one per sample of the mix).
    // The machine calls it before anything changes the channel or port 61h,
    // and before it reads channel 2 (reading can fold in a new count).
    void advance(Pit& pit, uint64_t now_ns, std::vector<int32_t>& out);
    // Bit 1 of port 61h, written now (advance() to now first): the next
    // advance() draws the change at the cycle it was written on.
    void set_data(bool on) { data_ = on; }

    // The sample position of an input cycle: its whole sample and the fraction
    // of the next (in BandLimitedSteps::kFractions).
    static uint64_t sample_of_cycle(uint64_t cycle);
    static uint32_t fraction_of_cycle(uint64_t cycle);

private:
    void cone_to(bool level, uint64_t cycle, std::vector<int32_t>& out);
    void high_pass(std::vector<int32_t>& raw, std::vector<int32_t>& out);

    BandLimitedSteps steps_;
    uint64_t cursor_ = 0;      // the input cycle followed up to
    bool channel_out_ = true;  // channel 2's output at cursor_
    bool data_ = false;        // bit 1 of port 61h
    bool cone_ = false;        // the level drawn: channel_out_ && data_
    std::vector<int32_t> raw_;
    int64_t hp_in_ = 0;   // the high-pass's previous input
    int64_t hp_out_ = 0;  // and its output, scaled by 1 << 16
};

}  // namespace pc
