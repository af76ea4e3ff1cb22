// Describes a recording's sound track in one line: its codec, rate, channels,
// where its first sample plays, how many samples it holds, a hash of them and
// the loudest. Window tests compare a window's recording with a headless one.
//   sound_samples FILE
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "tests/capture/audio_decoder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sound_samples FILE\n");
        return 2;
    }
    testing_support::DecodedSound sound;
    uint64_t count = 0, hash = 14695981039346656037ull;  // FNV-1a of the samples' bytes
    int loudest = 0;
    std::string why;
    const bool ok = testing_support::decode_sound_each(
        argv[1], sound,
        [&](const int16_t* s, size_t n) {
            for (size_t i = 0; i < n; ++i) {
                const auto v = static_cast<uint16_t>(s[i]);
                hash = (hash ^ (v & 0xFF)) * 1099511628211ull;
                hash = (hash ^ (v >> 8)) * 1099511628211ull;
                loudest = std::max(loudest, std::abs(int{s[i]}));
            }
            count += n;
        },
        why);
    if (!ok) {
        std::fprintf(stderr, "sound_samples: %s\n", why.c_str());
        return 1;
    }
    std::printf("%s %d %d %.9f %" PRIu64 " %016" PRIx64 " %d\n", sound.codec.c_str(),
                sound.sample_rate, sound.channels, sound.start_seconds, count, hash, loudest);
    return 0;
}
