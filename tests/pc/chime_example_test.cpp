// The chime example (examples/chime) on the headless machine: it finds the FM
// card, its scale sounds at the timer's notes one after another, its chord on
// the card, and the bar of the note sounding is lit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "examples/chime/chime.h"
#include "gfx/gfx.h"
#include "tests/pc/sound_support.h"

namespace {

using sound_test::SoundMachine;

TEST(ChimeExample, FindsTheCardPlaysTheScaleAndTheChord) {
    SoundMachine pc;
    gfx::set_vga_mode();
    gfx::create_screen(0);
    EXPECT_TRUE(chime::fm_card_present());
    uint64_t lit_frames = 0;
    pc.headless.on_present([&](const host::CapturedFrame& frame, uint64_t) {
        // While a note of the scale sounds, one bar (colour 14) is lit.
        if (std::count(frame.pixels.begin(), frame.pixels.end(), 14) > 0) ++lit_frames;
    });
    const size_t start = pc.samples().size();
    chime::play_once();
    const auto& s = pc.samples();
    const size_t note = pc::kSampleHz * chime::kNoteMs / 1000;
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        // The note's middle half, away from its edges.
        const size_t from = start + static_cast<size_t>(n) * note + note / 4;
        EXPECT_NEAR(sound_test::crossing_hz(s, from, from + note / 2),
                    1'193'182.0 / chime::kScale[n], 1.0);
    }
    const size_t chord_from = start + 8 * note + pc::kSampleHz / 10;
    const size_t chord_to = chord_from + pc::kSampleHz;
    const auto loudest = *std::max_element(s.begin() + static_cast<long>(chord_from),
                                           s.begin() + static_cast<long>(chord_to));
#if WAVE_HAVE_ADPLUG
    EXPECT_GT(loudest, 2000) << "the chord sounds";
#else
    EXPECT_LT(loudest, 100) << "a build without the synthesiser is silent";
#endif
    EXPECT_GT(lit_frames, 8 * 14u) << "each note's bar lit for its quarter second";
}

}  // namespace
