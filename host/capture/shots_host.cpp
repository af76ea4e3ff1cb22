#include "host/capture/shots_host.h"

#include "host/capture/indexed_png.h"

namespace host {

void ShotsHost::present(const pc::Frame& frame) {
    ++presented_;
    if (error_.empty() && list_.wants(presented_)) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06llu.png",
                      static_cast<unsigned long long>(presented_));
        std::string why;
        if (write_indexed_png(folder_ + name, frame, why)) {
            ++written_;
        } else {
            error_ = why;
        }
    }
    pc::ForwardingHost::present(frame);
}

}  // namespace host
