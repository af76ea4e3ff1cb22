// Lists a video's frames, one a line: its timestamp in the stream's time base,
// and a hash of its RGB pixels. Window tests compare two recordings with it.
//   video_frames FILE
#include <cinttypes>
#include <cstdio>

#include "tests/capture/video_decoder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: video_frames FILE\n");
        return 2;
    }
    testing_support::VideoStream stream;
    std::string why;
    const bool ok = testing_support::decode_video(
        argv[1], stream,
        [](const testing_support::DecodedFrame& f) {
            uint64_t hash = 14695981039346656037ull;  // FNV-1a
            for (const uint8_t b : f.rgb) hash = (hash ^ b) * 1099511628211ull;
            std::printf("%" PRId64 " %016" PRIx64 "\n", f.pts, hash);
        },
        why);
    if (!ok) {
        std::fprintf(stderr, "video_frames: %s\n", why.c_str());
        return 1;
    }
    std::printf("# %s %dx%d %d/%d\n", stream.codec.c_str(), stream.width, stream.height,
                stream.time_base.num, stream.time_base.den);
    return 0;
}
