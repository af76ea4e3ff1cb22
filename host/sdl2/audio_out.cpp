#include "host/sdl2/audio_out.h"

#include <SDL.h>

#include "pc/sound_rate.h"

namespace host {

namespace {
constexpr uint32_t kBytesPerSample = 2;
constexpr uint32_t kStartBytes = pc::kSampleHz * kBytesPerSample / 70;          // a refresh
constexpr uint32_t kMostAheadBytes = pc::kSampleHz * kBytesPerSample * 3 / 20;  // 150 ms
}  // namespace

AudioOut::AudioOut(pc::Host& inner) : pc::ForwardingHost(inner) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why_ = std::string("no sound: ") + SDL_GetError();
        return;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(pc::kSampleHz);
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0) {
        why_ = std::string("no sound: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

AudioOut::~AudioOut() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOut::play_samples(const int16_t* samples, size_t count) {
    if (device_ != 0) {
        if (SDL_GetQueuedAudioSize(device_) > kMostAheadBytes) SDL_ClearQueuedAudio(device_);
        SDL_QueueAudio(device_, samples, static_cast<uint32_t>(count * kBytesPerSample));
        if (!started_ && SDL_GetQueuedAudioSize(device_) >= kStartBytes) {
            SDL_PauseAudioDevice(device_, 0);
            started_ = true;
        }
    }
    pc::ForwardingHost::play_samples(samples, count);
}

}  // namespace host
