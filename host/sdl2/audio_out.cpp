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
constexpr uint32_t kMostAheadBytes = 2 * kRefreshSamples * kBytesPerSample;
// 5 ms: a whole number of milliseconds, so SDL's disk driver (tests) keeps 48 kHz
constexpr uint16_t kDeviceSamples = 240;
}  // namespace

std::string no_sound_device_line(const std::string& reason, const std::string& detail) {
    std::string line = "no sound device (" + reason.substr(0, 160);
    if (!detail.empty()) line += "; " + detail.substr(0, 120);
    return line + "): the run goes on silent";
}

AudioOut::AudioOut(pc::Host& inner, const std::atomic<bool>* muted)
    : pc::ForwardingHost(inner), muted_(muted) {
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
    forget_alsa_errors();  // what the device list said: the open says what is missing
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0) {
        why_ = no_sound_device_line(SDL_GetError(), first_alsa_error());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

AudioOut::~AudioOut() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOut::queue(const int16_t* samples, size_t count) {
    SDL_QueueAudio(device_, samples, static_cast<uint32_t>(count * kBytesPerSample));
}

void AudioOut::play_samples(const int16_t* samples, size_t count) {
    if (device_ != 0) play(samples, count);
    pc::ForwardingHost::play_samples(samples, count);
}

void AudioOut::play(const int16_t* samples, size_t count) {
    const uint32_t queued = SDL_GetQueuedAudioSize(device_);
    if (started_ && queued == 0) {  // ran dry: start again with the margin
        SDL_PauseAudioDevice(device_, 1);
        started_ = false;
    }
    // What would be heard more than two refreshes after its time (a stall the
    // machine caught up on, a window that took long to open) is dropped, the
    // newest refresh of it kept: the sound stays with the picture.
    if (queued + count * kBytesPerSample > kMostAheadBytes) {
        SDL_ClearQueuedAudio(device_);
        const size_t kept = std::min<size_t>(count, kRefreshSamples);
        samples += count - kept;
        count = kept;
    }
    if (!started_) {
        silence_.resize(std::max<size_t>(silence_.size(), kMarginSamples), 0);
        queue(silence_.data(), kMarginSamples);
    }
    if (muted_ != nullptr && muted_->load(std::memory_order_relaxed)) {
        silence_.resize(std::max(silence_.size(), count), 0);
        queue(silence_.data(), count);
    } else {
        queue(samples, count);
    }
    if (!started_) {
        SDL_PauseAudioDevice(device_, 0);
        started_ = true;
    }
}

}  // namespace host
