#include "host/capture/ffmpeg_log.h"

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace host {

namespace {

constexpr size_t kMaxKept = 400;  // a library repeating itself fills no memory

// Never destroyed: an encoder's thread may still log while the process ends.
struct Kept {
    std::mutex mutex;
    std::string open_line;  // the pieces of an error line not yet ended
    std::string lines;      // the ended ones
};
Kept& kept() {
    static Kept* const k = new Kept;
    return *k;
}

void end_line(Kept& k) {
    std::string& line = k.open_line;
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    if (line.empty()) return;
    if (k.lines.size() < kMaxKept) {
        if (!k.lines.empty()) k.lines += "; ";
        k.lines += line;
        if (k.lines.size() > kMaxKept) k.lines.resize(kMaxKept);
    }
    line.clear();
}

void keep_errors(void* context, int level, const char* format, va_list args) {
    if (level > AV_LOG_ERROR) return;  // information and warnings: nothing to act on
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    Kept& k = kept();
    std::lock_guard lock(k.mutex);
    if (k.open_line.empty() && context && text[0] != '\0') {
        // The class's name ("libx264", "mp4"), not the bracketed address.
        const AVClass* c = *static_cast<const AVClass* const*>(context);
        if (c && c->item_name) k.open_line = std::string(c->item_name(context)) + ": ";
    }
    const size_t length = std::strlen(text);
    if (k.open_line.size() < kMaxKept) k.open_line.append(text, std::min(length, kMaxKept));
    if (length > 0 && text[length - 1] == '\n') end_line(k);
}

}  // namespace

void route_ffmpeg_log() {
    static std::once_flag routed;
    std::call_once(routed, [] {
        av_log_set_level(AV_LOG_ERROR);
        av_log_set_callback(keep_errors);
    });
}

std::string take_ffmpeg_errors() {
    Kept& k = kept();
    std::lock_guard lock(k.mutex);
    end_line(k);
    std::string errors;
    errors.swap(k.lines);
    return errors;
}

}  // namespace host
