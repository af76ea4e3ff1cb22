#include "host/capture/ffmpeg_log.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace pc {

namespace {

constexpr size_t kMaxKept = 400;  // a library repeating itself fills no memory

std::mutex log_mutex;
std::string open_line;  // the pieces of an error line not yet ended
std::string kept;       // the ended ones

void end_line() {
    while (!open_line.empty() && (open_line.back() == '\n' || open_line.back() == ' '))
        open_line.pop_back();
    if (open_line.empty()) return;
    if (kept.size() < kMaxKept) {
        if (!kept.empty()) kept += "; ";
        kept += open_line;
        if (kept.size() > kMaxKept) kept.resize(kMaxKept);
    }
    open_line.clear();
}

void keep_errors(void* context, int level, const char* format, va_list args) {
    if (level > AV_LOG_ERROR) return;  // information and warnings: nothing to act on
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    std::lock_guard lock(log_mutex);
    if (open_line.empty() && context && text[0] != '\0') {
        // The class's name ("libx264", "mp4"), not the bracketed address.
        const AVClass* c = *static_cast<const AVClass* const*>(context);
        if (c && c->item_name) open_line = std::string(c->item_name(context)) + ": ";
    }
    open_line += text;
    if (!open_line.empty() && open_line.back() == '\n') end_line();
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
    std::lock_guard lock(log_mutex);
    end_line();
    std::string errors;
    errors.swap(kept);
    return errors;
}

}  // namespace pc
