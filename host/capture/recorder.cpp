/*
 * Picks a recording's format from its path and makes the writer for a format. start_recorder()
 * goes by the `format` it is given, not by the path's extension, so a caller wanting the two to
 * agree passes record_format_for()'s answer. A writer whose open() fails is destroyed on return
 * and the caller gets null.
 */
#include "host/capture/recorder.h"

#include <strings.h>

#include "host/capture/apng_recorder.h"
#include "host/capture/gif_recorder.h"
#include "host/capture/video_module.h"
#include "host/capture/wav_recorder.h"

namespace host {

RecordFormat record_format_for(const std::string& path) {
    const auto ends_with = [&](const char* ext) {
        const size_t n = std::char_traits<char>::length(ext);
        // The strict > asks for a name before the extension: a path of just ".mp4" has size 4,
        // equal to n, and ends up as GIF.
        return path.size() > n && ::strcasecmp(path.c_str() + path.size() - n, ext) == 0;
    };
    if (ends_with(".mp4")) return RecordFormat::Mp4;
    if (ends_with(".mkv")) return RecordFormat::Mkv;
    if (ends_with(".png") || ends_with(".apng")) return RecordFormat::Apng;
    if (ends_with(".wav")) return RecordFormat::Wav;
    return RecordFormat::Gif;
}

const char* record_extension(RecordFormat format) {
    switch (format) {
        case RecordFormat::Mp4: return "mp4";
        case RecordFormat::Mkv: return "mkv";
        case RecordFormat::Apng: return "png";
        case RecordFormat::Wav: return "wav";
        case RecordFormat::Gif: break;
    }
    return "gif";
}

std::unique_ptr<Recorder> start_recorder(const std::string& path, RecordFormat format,
                                         VideoSize size, std::string& why) {
    if (format == RecordFormat::Wav) {
        auto wav = std::make_unique<WavRecorder>();
        if (!wav->open(path, why)) return nullptr;
        return wav;
    }
    if (format == RecordFormat::Gif) {
        auto gif = std::make_unique<GifRecorder>();
        if (!gif->open(path, why)) return nullptr;
        return gif;
    }
    if (format == RecordFormat::Apng) {
        auto apng = std::make_unique<ApngRecorder>();
        if (!apng->open(path, why)) return nullptr;
        return apng;
    }
    // Mp4 and Mkv get here; the other writers are not given `size`.
    return open_video_recorder(path, format, size, why);  // FFmpeg's, loaded only now
}

}  // namespace host
