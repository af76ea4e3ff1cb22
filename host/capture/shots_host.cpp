#include "host/capture/shots_host.h"

#include <cstdio>

#include "host/capture/indexed_png.h"

namespace host {

bool ShotsHost::wanted(std::string& path) const {
    if (!error_.empty() || !list_.wants(presented_)) return false;
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06llu.png",
                  static_cast<unsigned long long>(presented_));
    path = folder_ + name;
    return true;
}

void ShotsHost::present(const pc::Frame& frame) {
    ++presented_;
    std::string path, why;
    if (wanted(path)) {
        if (write_indexed_png(path, frame, why))
            ++written_;
        else
            error_ = why;
    }
    pc::ForwardingHost::present(frame);
}

void ShotsHost::present_text(const pc::TextFrame& frame) {
    ++presented_;
    std::string path, why;
    if (wanted(path)) {
        if (write_indexed_png(path, frame, why))
            ++written_;
        else
            error_ = why;
    }
    pc::ForwardingHost::present_text(frame);
}

}  // namespace host
