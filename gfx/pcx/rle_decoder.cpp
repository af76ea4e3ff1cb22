#include "gfx/pcx/rle_decoder.h"

#include <algorithm>
#include <array>

namespace gfx::detail {

void RleDecoder::put_run(uint8_t color, uint32_t count) {
    if (out_ >= kScreenBytes) {
        out_ += count;
        return;
    }
    const uint32_t shown = std::min(count, kScreenBytes - out_);
    if (static_cast<int>(color) != transparent_) {
        dos::far_fill(dest_ + static_cast<uint16_t>(out_), color, shown);
    }
    out_ += count;
}

void RleDecoder::feed(const uint8_t* bytes, uint32_t n) {
    uint32_t i = 0;
    if (pending_count_ >= 0 && n > 0) {
        put_run(bytes[0], static_cast<uint32_t>(pending_count_));
        pending_count_ = -1;
        i = 1;
    }
    while (i < n) {
        const uint8_t b = bytes[i];
        if (b < 192) {
            put_run(b, 1);
            i += 1;
        } else if (i + 1 < n) {
            put_run(bytes[i + 1], b - 192u);
            i += 2;
        } else {
            pending_count_ = b - 192;
            i += 1;
        }
    }
}

void RleDecoder::feed(far_ptr<const int8_t> piece, uint16_t n) {
    static thread_local std::array<uint8_t, 0x10000> buffer;
    dos::far_read(buffer.data(), piece, n);
    feed(buffer.data(), n);
}

}  // namespace gfx::detail
