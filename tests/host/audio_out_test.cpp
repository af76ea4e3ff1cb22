// The sound's layer on SDL's dummy audio device: it asks the machine for
// sound, passes every sample on to the host below (muted or not), and
// without a device is silent, says why in one line of ours and asks for none,
// the audio library's own complaints kept off standard error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/sdl2/audio_out.h"
#include "pc/forwarding_host.h"
#include "pc/machine.h"

// More thread-local storage than a thread of 64 KiB holds, as a program on
// the engine has: the device's thread must still start. (Of the whole
// program, so kept where the linker sees it.)
extern thread_local std::array<uint8_t, 256 * 1024> audio_test_thread_storage;
thread_local std::array<uint8_t, 256 * 1024> audio_test_thread_storage;

namespace {

struct Below final : pc::ForwardingHost {
    using ForwardingHost::ForwardingHost;
    void play_samples(const int16_t* samples, size_t count) override {
        for (size_t i = 0; i < count; ++i) loud += samples[i] != 0;
        given += count;
    }
    size_t given = 0;
    size_t loud = 0;  // samples not silent
};

// The environment of one case, put back after it.
struct Env {
    Env(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) before = old;
        ::setenv(name, value, 1);
    }
    ~Env() {
        if (before)
            ::setenv(name, before->c_str(), 1);
        else
            ::unsetenv(name);
    }
    const char* name;
    std::optional<std::string> before;
};

// Everything written on descriptor 2 while `run` runs.
template <typename Run>
std::string standard_error_of(Run run) {
    std::fflush(stderr);
    FILE* file = std::tmpfile();
    const int saved = ::dup(2);
    ::dup2(::fileno(file), 2);
    run();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

void play_half_a_second_of_speaker(pc::Host& host) {
    pc::Machine machine(host, pc::MachineOptions{.paced = false});
    machine.out(0x43, 0xB6);  // channel 2, square wave of 1 kHz
    machine.out(0x42, 0xA9);
    machine.out(0x42, 0x04);
    machine.out(0x61, 3);
    machine.delay(500);
}

TEST(AudioOut, PlaysOnADeviceAndPassesTheSamplesOnMutedOrNot) {
    const Env driver("SDL_AUDIODRIVER", "dummy");
    audio_test_thread_storage[1] = 1;
    for (const bool muted : {false, true}) {
        const std::atomic<bool> mute{muted};
        host::HeadlessHost headless;
        Below below(headless);
        host::AudioOut audio(below, &mute);
        ASSERT_TRUE(audio.playing()) << audio.why_silent();
        EXPECT_TRUE(audio.wants_sound());
        play_half_a_second_of_speaker(audio);
        // Mute is the listener's: what is recorded below still has the sound.
        EXPECT_NEAR(static_cast<double>(below.given), 24'000.0, 2.0) << muted;
        EXPECT_GT(below.loud, 20'000u) << muted;
    }
}

TEST(AudioOut, WithoutADeviceSaysOneLineOfItsOwnAndAsksForNoSound) {
    // No such driver; and ALSA told of a card no computer has, which it
    // reports in eight lines of its own where it is left to.
    const struct {
        const char* driver;
        const char* card;
    } cases[] = {{"no-such-driver", "0"}, {"alsa", "no_such_card"}};
    for (const auto& c : cases) {
        const Env driver("SDL_AUDIODRIVER", c.driver);
        const Env card("ALSA_CARD", c.card);
        std::string why;
        bool wants = true;
        const std::string said = standard_error_of([&] {
            host::HeadlessHost headless;
            host::AudioOut audio(headless);
            EXPECT_FALSE(audio.playing()) << c.driver;
            why = audio.why_silent();
            wants = audio.wants_sound();
        });
        EXPECT_EQ(said, "") << c.driver;
        EXPECT_EQ(why.rfind("no sound device (", 0), 0u) << why;
        EXPECT_NE(why.find("): the run goes on silent"), std::string::npos) << why;
        EXPECT_EQ(why.find('\n'), std::string::npos) << why;
        EXPECT_FALSE(wants) << c.driver;
    }
}

TEST(AudioOut, TheNoDeviceLineKeepsToOneShortLine) {
    const std::string long_reason(1000, 'r');
    const std::string line = host::no_sound_device_line(long_reason, std::string(1000, 'd'));
    EXPECT_LT(line.size(), 340u);
    EXPECT_EQ(host::no_sound_device_line("ALSA: no card", ""),
              "no sound device (ALSA: no card): the run goes on silent");
    EXPECT_EQ(host::no_sound_device_line("ALSA: no card", "parse_card: cannot find card '0'"),
              "no sound device (ALSA: no card; parse_card: cannot find card '0'): the run goes "
              "on silent");
}

}  // namespace
