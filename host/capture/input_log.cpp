#include "host/capture/input_log.h"

#include <cstdio>

#include "host/capture/script_wait.h"

namespace host {

bool InputLog::publish(uint64_t script_ns) {
    // Most looks at the input find none: nothing to tell a reader.
    if (pending_.empty() && script_ns == published_ns_) return true;
    published_ns_ = script_ns;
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
    if (!pending_.empty()) {
        published_ += pending_;
        if (!looks_.empty() && looks_.back().second == script_ns)
            looks_.back().first = published_.size();
        else
            looks_.emplace_back(published_.size(), script_ns);
    }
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

bool InputLog::script_before(uint64_t cut_ns, std::string& script, std::string& why) const {
    if (!script_until(cut_ns, script, why)) return false;
    std::lock_guard lock(mutex_);
    size_t end = 0;
    uint64_t reached = 0;
    for (const auto& [offset, at] : looks_) {
        if (at >= cut_ns && at != 0) break;  // the header, at 0, always stays
        end = offset;
        reached = at;
    }
    script = published_.substr(0, end);
    if (cut_ns > reached) script += wait_statements(cut_ns - reached);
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
