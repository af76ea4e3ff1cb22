// The window's sound layer on SDL's dummy audio device: it asks the machine
// for sound, passes every sample on to the host below, and without a device
// is silent, says why and asks for none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/sdl2/audio_out.h"
#include "pc/forwarding_host.h"
#include "pc/machine.h"

namespace {

struct Below final : pc::ForwardingHost {
    using ForwardingHost::ForwardingHost;
    void play_samples(const int16_t*, size_t count) override { given += count; }
    size_t given = 0;
};

TEST(AudioOut, PlaysOnADeviceAndPassesTheSamplesOn) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    host::HeadlessHost headless;
    Below below(headless);
    host::AudioOut audio(below);
    ASSERT_TRUE(audio.playing()) << audio.why_silent();
    EXPECT_TRUE(audio.wants_sound());
    {
        pc::Machine machine(audio, pc::MachineOptions{.paced = false});
        machine.out(0x61, 3);
        machine.delay(500);
    }
    EXPECT_NEAR(static_cast<double>(below.given), 24'000.0, 2.0);
    ::unsetenv("SDL_AUDIODRIVER");
}

TEST(AudioOut, WithoutADeviceIsSilentAndAsksForNoSound) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    host::HeadlessHost headless;
    host::AudioOut audio(headless);
    EXPECT_FALSE(audio.playing());
    EXPECT_FALSE(audio.why_silent().empty());
    EXPECT_FALSE(audio.wants_sound());
    ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
