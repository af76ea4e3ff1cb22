#include "host/sdl2/audio_out.h"

#include <SDL.h>

#include <algorithm>

#include "host/sdl2/quiet_alsa.h"
#include "pc/sound_rate.h"

namespace host {

namespace {
constexpr uint32_t kBytesPerSample = 2;
constexpr uint32_t kRefreshSamples = pc::kSampleHz * 1796 / 125875;  // 684
constexpr uint32_t kMarginSamples = kRefreshSamples / 2;
constexpr uint32_t kMostAheadSamples = 2 * kRefreshSamples;
constexpr size_t kQueueSamples = 4096;  // room for the most ahead and a margin
// 5 ms: a whole number of milliseconds, so SDL's disk driver (tests) keeps 48 kHz
constexpr uint16_t kDeviceSamples = 240;
}  // namespace

std::string no_sound_device_line(const std::string& reason, const std::string& detail) {
    std::string line = "no sound device (" + reason.substr(0, 160);
    if (!detail.empty()) line += "; " + detail.substr(0, 120);
    return line + "): the run goes on silent";
}

AudioOut::AudioOut(pc::Host& inner, const std::atomic<bool>* muted)
    : pc::ForwardingHost(inner), queue_(kQueueSamples), muted_(muted) {
    quiet_alsa_errors();
    // Under the terminal nothing else starts SDL: the signals stay the launcher's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why_ = no_sound_device_line(SDL_GetError(), first_alsa_error());
        return;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(pc::kSampleHz);
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kDeviceSamples;
    want.callback = fill;
    want.userdata = this;
    forget_alsa_errors();  // what the device list said: the open says what is missing
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0) {
        why_ = no_sound_device_line(SDL_GetError(), first_alsa_error());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

AudioOut::~AudioOut() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);  // its thread stopped: fill() is not called again
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOut::fill(void* self, uint8_t* out, int bytes) {
    auto* samples = reinterpret_cast<int16_t*>(out);
    const size_t wanted = static_cast<size_t>(bytes) / kBytesPerSample;
    const size_t got = static_cast<AudioOut*>(self)->queue_.pull(samples, wanted);
    std::fill(samples + got, samples + wanted, int16_t{0});  // ran dry: silence
}

void AudioOut::play_samples(const int16_t* samples, size_t count) {
    if (device_ != 0) play(samples, count);
    pc::ForwardingHost::play_samples(samples, count);
}

void AudioOut::play(const int16_t* samples, size_t count) {
    // Ran dry (a late batch, a pause): start again after the margin.
    const bool restart = !started_ || queue_.ran_dry();
    // What would be heard more than two refreshes after its time (a stall the
    // machine caught up on, a window that took long to open) is dropped, the
    // newest refresh of it kept: the sound stays with the picture.
    if (queue_.size() + count > kMostAheadSamples) {
        queue_.clear();
        const size_t kept = std::min<size_t>(count, kRefreshSamples);
        samples += count - kept;
        count = kept;
    }
    if (silence_.size() < std::max<size_t>(count, kMarginSamples))
        silence_.resize(std::max<size_t>(count, kMarginSamples), 0);
    if (restart) queue_.push(silence_.data(), kMarginSamples);
    const bool muted = muted_ != nullptr && muted_->load(std::memory_order_relaxed);
    queue_.push(muted ? silence_.data() : samples, count);
    if (!started_) {
        SDL_PauseAudioDevice(device_, 0);
        started_ = true;
    }
}

}  // namespace host
