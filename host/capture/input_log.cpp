#include "host/capture/input_log.h"

#include <cstdio>

#include "host/capture/script_wait.h"

namespace host {

bool InputLog::publish(uint64_t script_ns) {
    std::lock_guard lock(mutex_);
    if (full_) {
        pending_.clear();
        return true;
    }
    if (published_.size() + pending_.size() > limit_) {
        // What is published stays whole; the statements at script_ns_ and
        // after may be among those lost, so the log reaches only to there.
        full_ = true;
        pending_.clear();
        return false;
    }
    published_ += pending_;
    pending_.clear();
    script_ns_ = script_ns;
    return true;
}

bool InputLog::script_until(uint64_t until_ns, std::string& script, std::string& why) const {
    std::lock_guard lock(mutex_);
    if (full_ && until_ns > script_ns_) {
        char text[120];
        std::snprintf(text, sizeof text,
                      "the run's input passed %zu bytes at %.3f s: nothing after it is kept",
                      limit_, double(script_ns_) / 1e9);
        why = text;
        return false;
    }
    script = published_;
    if (until_ns > script_ns_) script += wait_statements(until_ns - script_ns_);
    return true;
}

uint64_t InputLog::reaches_ns() const {
    std::lock_guard lock(mutex_);
    return full_ ? script_ns_ : UINT64_MAX;
}

size_t InputLog::bytes() const {
    std::lock_guard lock(mutex_);
    return published_.size();
}

}  // namespace host
