#include "host/launch/kept_spans.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/launch/replay_child.h"
#include "host/terminal/notes.h"
#include "pc/input_status.h"

namespace host {

namespace {

// The first free recording-NNNN.EXT, made empty at once (O_EXCL), so no other
// recording takes it; the replay's recorder renames its file over it.
std::string take_free_name(const std::string& folder, const std::string& extension,
                           std::string& why) {
    for (int n = 1; n <= 9999; ++n) {
        char file[48];
        std::snprintf(file, sizeof file, "recording-%04d.%s", n, extension.c_str());
        std::string path = folder.empty() ? std::string(file) : folder + "/" + file;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) {
            why = "cannot create " + path + ": " + std::strerror(errno);
            return {};
        }
    }
    why = "no free recording name left";
    return {};
}

}  // namespace

KeptSpans::~KeptSpans() {
    finish();
}

void KeptSpans::save(const InputLog& log, uint64_t end_ns, uint64_t span_ns) {
    std::string why;
    const std::string path = take_free_name(options_.folder, options_.format, why);
    if (path.empty()) {
        note("the last seconds not saved: " + why);
        std::lock_guard lock(mutex_);
        failed_ = true;
        return;
    }
    const uint64_t from_ns = end_ns > span_ns ? end_ns - span_ns : 0;
    // From the refresh the span starts in: its frames as the run showed them.
    const uint64_t from = from_ns / pc::RetraceTiming::kFrameNs;
    char said[96];
    std::snprintf(said, sizeof said, "saving the last %.1f s (refresh %llu to %.3f s) to ",
                  double(end_ns - from_ns) / 1e9, static_cast<unsigned long long>(from),
                  double(end_ns) / 1e9);
    note(said + path);
    std::lock_guard lock(mutex_);
    making_.emplace_back([this, &log, path, from, end_ns] {
        std::string failure;
        if (replay_recording(log, options_.program, from, end_ns, path, options_.size, failure)) {
            note("recording saved to " + path);
            return;
        }
        // The empty name taken for it goes; a recording the replay finished
        // there (stopped by Ctrl+C, it finishes what it has) stays.
        struct stat at {};
        if (::stat(path.c_str(), &at) == 0 && at.st_size == 0) ::unlink(path.c_str());
        note(path + " not written: " + failure);
        std::lock_guard failed(mutex_);
        failed_ = true;
    });
}

bool KeptSpans::finish() {
    std::vector<std::thread> making;
    {
        std::lock_guard lock(mutex_);
        making.swap(making_);
    }
    for (std::thread& t : making) t.join();
    std::lock_guard lock(mutex_);
    return !failed_;
}

}  // namespace host
