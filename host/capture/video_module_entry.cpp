// The entry point of wave-video-recorder.so (video_module.h): the only symbol
// it shows; everything else in it, FFmpeg included, stays inside.
#include "host/capture/video_module.h"
#include "host/capture/video_recorder.h"

extern "C" __attribute__((visibility("default"))) host::Recorder* wave_open_video_recorder(
    const std::string& path, host::RecordFormat format, host::VideoSize size, std::string& why) {
    auto video = std::make_unique<host::VideoRecorder>();
    if (!video->open(path, format, size, why)) return nullptr;
    return video.release();
}
