// The machine's sound played on the computer's (SDL's audio, 48 kHz mono
// 16-bit), as a layer over any paced host: each batch the machine hands over
// is queued as it comes. The machine makes its sound on machine time, which a
// paced run keeps in step with the wall clock, so the queue stays short; it is
// started once a refresh's worth has come, and what runs more than 150 ms
// ahead of the device (after a stall the machine caught up on) is dropped, so
// the sound never lags the picture by more. Without a device it is silent and
// says so once; the machine then makes no sound for it.
#pragma once

#include <cstdint>
#include <string>

#include "pc/forwarding_host.h"

namespace host {

class AudioOut final : public pc::ForwardingHost {
public:
    explicit AudioOut(pc::Host& inner);
    ~AudioOut() override;
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    // Whether a device was opened; else the reason, in one line.
    bool playing() const { return device_ != 0; }
    const std::string& why_silent() const { return why_; }

    bool wants_sound() const override { return playing() || pc::ForwardingHost::wants_sound(); }
    void play_samples(const int16_t* samples, size_t count) override;

private:
    uint32_t device_ = 0;
    bool started_ = false;
    std::string why_;
};

}  // namespace host
