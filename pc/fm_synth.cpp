#include "pc/fm_synth.h"

#include "pc/sound_rate.h"

#if WAVE_HAVE_ADPLUG
// The library's header declares its C functions without C linkage.
extern "C" {
#include <adplug/nukedopl.h>
}
#endif

namespace pc {

#if WAVE_HAVE_ADPLUG

struct FmSynth::Chip {
    opl3_chip chip{};
    // No register of a voice written since the reset (the timers' and the
    // test register's make no sound): the chip is silent and is not run. Most
    // programs never play the card, and a second of it costs 12 ms.
    bool untouched = true;
};

FmSynth::FmSynth() : chip_(std::make_unique<Chip>()) {
    OPL3_Reset(&chip_->chip, static_cast<Bit32u>(kSampleHz));
}

void FmSynth::write(uint8_t reg, uint8_t value) {
    if (reg < 1 || reg > 4) chip_->untouched = false;
    OPL3_WriteReg(&chip_->chip, reg, value);
}

void FmSynth::generate(size_t count, std::vector<int32_t>& out) {
    if (chip_->untouched) {
        out.insert(out.end(), count, 0);
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        Bit16s frame[2];
        OPL3_GenerateResampled(&chip_->chip, frame);
        out.push_back(frame[0]);  // the two-operator chip's output is on both sides
    }
}

#else  // no synthesiser in this build: the card is silent

struct FmSynth::Chip {};

FmSynth::FmSynth() = default;

void FmSynth::write(uint8_t /*reg*/, uint8_t /*value*/) {}

void FmSynth::generate(size_t count, std::vector<int32_t>& out) {
    out.insert(out.end(), count, 0);
}

#endif

FmSynth::~FmSynth() = default;

}  // namespace pc
