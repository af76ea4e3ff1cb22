// The machine's sound played on the computer's (SDL's audio, 48 kHz mono
// 16-bit), as a layer over any paced host: the window's and the terminal's.
//
// Each batch the machine hands over (a refresh's worth at each frame shown and
// each input taken, made up to the machine's present) is queued as it comes,
// after half a refresh of silence the first time and after the queue ran dry,
// so that a late batch does not break the sound up. The sound of a moment is
// then heard a refresh (the batch it is made in), 7 ms (that margin) and the
// device's 240 samples (5 ms) after it: about 26 ms, where the picture of the
// same refresh is on the display within one of its refreshes. What would be
// heard more than two refreshes late (after a stall the machine caught up on)
// is dropped, so the lag never grows past 2 refreshes and the device's buffer
// (34 ms). Without a device it is silent and says why in one
// line (ALSA's own complaints kept off the terminal: quiet_alsa.h); the
// machine then makes no sound for it. Mute (F8) plays silence in its place,
// the machine's sound going on.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "host/sdl2/sample_queue.h"
#include "pc/forwarding_host.h"

namespace host {

class AudioOut final : public pc::ForwardingHost {
public:
    // `muted`, when given, is read at each batch (any thread may set it).
    explicit AudioOut(pc::Host& inner, const std::atomic<bool>* muted = nullptr);
    ~AudioOut() override;
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    // Whether a device was opened; else the one line that says why it is silent.
    bool playing() const { return device_ != 0; }
    const std::string& why_silent() const { return why_; }

    bool wants_sound() const override { return playing() || pc::ForwardingHost::wants_sound(); }
    void play_samples(const int16_t* samples, size_t count) override;

private:
    void play(const int16_t* samples, size_t count);
    // The device's thread asks for `bytes` to play.
    static void fill(void* self, uint8_t* out, int bytes);

    SampleQueue queue_;
    uint32_t device_ = 0;
    bool started_ = false;
    const std::atomic<bool>* muted_;
    std::vector<int16_t> silence_;
    std::string why_;
};

// The line said when no device opens: `reason` is SDL's, `detail` the audio
// library's own first complaint (may be empty).
std::string no_sound_device_line(const std::string& reason, const std::string& detail);

}  // namespace host
