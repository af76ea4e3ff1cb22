// How an MP4 recording keeps up with the machine: the threads its encoder
// runs on, and the largest picture this machine encodes as fast as the
// adapter refreshes (70.086 frames a second). The figures are measured by
// bench/video_record_bench (bench/README.md).
#pragma once

#include <cstdint>

#include "host/capture/recorder.h"

namespace host {

// The encoder's threads for a picture of `size`: one for each 2 million
// pixels and one more (the encoding needs about a core for each 4.3 million
// at the refresh rate), at most `processors`.
int mp4_encoding_threads(VideoSize size, unsigned processors = 0);

// The most pixels an MP4 may have and still be encoded at the refresh rate
// on a seventh of `processors` (std::thread::hardware_concurrency() when 0),
// a little less than a recording got of a busy machine: about 620 000 a
// processor, 9.3 million on 15. The usual 1440 × 1080 is always allowed.
int64_t mp4_pixels_keeping_up(unsigned processors = 0);

// The largest 4:3 picture with even sides within mp4_pixels_keeping_up().
VideoSize largest_mp4_keeping_up(unsigned processors = 0);

}  // namespace host
