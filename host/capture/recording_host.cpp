#include "host/capture/recording_host.h"

#include <strings.h>

namespace pc {

RecordFormat record_format_for(const std::string& path) {
    const auto ends_with = [&](const char* ext) {
        const size_t n = std::char_traits<char>::length(ext);
        return path.size() > n && ::strcasecmp(path.c_str() + path.size() - n, ext) == 0;
    };
    if (ends_with(".mp4")) return RecordFormat::Mp4;
    if (ends_with(".mkv")) return RecordFormat::Mkv;
    return RecordFormat::Gif;
}

const char* record_extension(RecordFormat format) {
    switch (format) {
        case RecordFormat::Mp4: return "mp4";
        case RecordFormat::Mkv: return "mkv";
        case RecordFormat::Gif: break;
    }
    return "gif";
}

RecordingHost::~RecordingHost() {
    if (!recording()) return;
    std::string why;
    if (!stop(why)) inner().write_diagnostic("record: " + why + "\n");
}

bool RecordingHost::start(const std::string& path, std::string& why) {
    if (recording()) {
        why = "a recording is already open";
        return false;
    }
    const RecordFormat format = record_format_for(path);
    const bool started =
        format == RecordFormat::Gif
            ? gif_.open(path, why)
            : video_.open(path, format == RecordFormat::Mp4 ? VideoFormat::Mp4 : VideoFormat::Mkv,
                          video_size_, why);
    if (started) path_ = path;
    return started;
}

bool RecordingHost::stop(std::string& why) {
    const uint64_t now = machine_time();
    if (gif_.is_open()) return gif_.finish(now, why);
    return video_.finish(now, why);
}

void RecordingHost::present(const Frame& frame) {
    if (gif_.is_open()) gif_.add(frame, machine_time());
    if (video_.is_open()) video_.add(frame, machine_time());
    ForwardingHost::present(frame);
}

}  // namespace pc
